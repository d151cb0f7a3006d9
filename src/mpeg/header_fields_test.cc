/*
 * Checks getBits directly on numeric cases, then runs the printing decoders on whole header bytes,
 * comparing the exact text they print and, for version and layer, the code they return. The tests
 * are tables of cases run in a loop, with a trace naming the input bytes. Printed text is caught
 * by a fake console made anew for each call, so no output carries over between cases.
 */
#include "mpeg/header_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

// The field is moved down by index - n and masked: 0xB4 with index 8 and n 4 shifts by 4 and
// leaves 1011, which is 11. Index 32767 must give 0 through the early return, since shifting an
// int that far is undefined.
TEST(GetBits, ExtractsFieldsAndGuardsOddWidths) {
  struct Case {
    uint8_t base;
    int16_t index, n;
    int want;
  } cases[] = {
      {0xB4, 8, 4, 11},    // bit-rate index
      {0xB4, 4, 2, 1},     // sampling-rate index
      {0xB6, 2, 1, 1},     // padding bit
      {0xB6, 1, 1, 0},     // a field that reaches the lowest bit
      {0xFB, 5, 2, 3},     // version
      {0xFB, 3, 2, 1},     // layer
      {0xB4, 2, 3, 0xB4},  // wider than its place: the byte unchanged
      {0xB4, 4, 0, 0xB4},  {0xB4, 4, -1, 0xB4}, {0xB4, 8, 8, 0xB4},
      {0xB4, 9, 9, 0xB4},  // n of 8 or more keeps all eight bits
      {0xB4, 12, 2, 0},    // above the byte: only zeros shifted in
      {0xB4, 32767, 1, 0},
  };
  for (const Case& c : cases) {
    // The cast makes the byte print as a number, not a character; std::dec undoes the lasting
    // std::hex.
    SCOPED_TRACE(testing::Message() << std::hex << int(c.base) << std::dec
                                    << " index " << c.index << " n " << c.n);
    EXPECT_EQ(getBits(c.base, c.index, c.n), c.want);
  }
}

namespace {

// Runs one decoder against a fresh console and returns what it printed.
template <typename F>
std::string printed(F decode) {
  FakeConsole fake;
  // Declared after fake, so it is destroyed first and never outlives the console it points to.
  ScopedConsole guard(&fake);
  decode();
  return fake.output();
}

}  // namespace

// 0x1B is 0xFB without its top three bits and must decode alike: the sync bits play no part.
TEST(FieldDecoders, VersionAndLayerLinesAndCodes) {
  struct Case {
    uint8_t byteOne;
    const char* versionLine;
    int version;
    const char* layerLine;
    int layer;
  } cases[] = {
      {0xFB, "\t\tMPEG version:\t1.0\n", 1, "\t\tMPEG layer:\tIII\n", 3},
      {0x1B, "\t\tMPEG version:\t1.0\n", 1, "\t\tMPEG layer:\tIII\n", 3},
      {0xFD, "\t\tMPEG version:\t1.0\n", 1, "\t\tMPEG layer:\tII\n", 2},
      {0xFF, "\t\tMPEG version:\t1.0\n", 1, "\t\tMPEG layer:\tI\n", 1},
      {0xF9, "\t\tMPEG version:\t1.0\n", 1, "\t\tMPEG layer:\tInvalid\n", 0},
      {0xF3, "\t\tMPEG version:\t2.0\n", 2, "\t\tMPEG layer:\tIII\n", 3},
      {0xE3, "\t\tMPEG version:\t2.5\n", 4, "\t\tMPEG layer:\tIII\n", 3},
      {0xEB, "\t\tMPEG version:\tInvalid\n", 3, "\t\tMPEG layer:\tIII\n", 3},
      {0x08, "\t\tMPEG version:\tInvalid\n", 3, "\t\tMPEG layer:\tInvalid\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.byteOne));
    // No decoder returns -1, so a code left unset fails the checks.
    int version = -1, layer = -1;
    EXPECT_EQ(printed([&] { version = printVersion(c.byteOne); }),
              c.versionLine);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(printed([&] { layer = printLayer(c.byteOne); }), c.layerLine);
    EXPECT_EQ(layer, c.layer);
  }
}

TEST(FieldDecoders, ProtectionAndPaddingLines) {
  struct Case {
    uint8_t byte;
    void (*decode)(uint8_t);
    const char* line;
  } cases[] = {
      {0xFB, printProtect, "\t\tProtection bit:\tNot set\n"},
      {0xFA, printProtect, "\t\tProtection bit:\tSet\n"},
      {0x01, printProtect, "\t\tProtection bit:\tNot set\n"},
      {0x92, printPadBit, "\t\tPadding bit:\tOne\n"},
      {0x91, printPadBit, "\t\tPadding bit:\tZero\n"},  // the private bit
      {0x90, printPadBit, "\t\tPadding bit:\tZero\n"},
      {0x02, printPadBit, "\t\tPadding bit:\tOne\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.byte));
    EXPECT_EQ(printed([&] { c.decode(c.byte); }), c.line);
  }
}
