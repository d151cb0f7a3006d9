/*
 * Checks the printed lines and the returned values of the bit-rate and sampling-rate decoders,
 * with a fake console capturing the output. Bit rates are tested by a sweep over the codes and
 * again by a few whole bytes with literal lines. The sweep relies on columnFor and expectedLine,
 * which repeat the choice of column and the wording without using the decoder's tables, so a
 * changed rate or text must be entered here too.
 */
#include "mpeg/rates.h"

#include <gtest/gtest.h>

#include <string>

#include "mpeg/header_fields.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"

namespace {

// Literals rather than kFreeRate and kBadRate, so a changed marker value makes the sweep fail.
constexpr int F = 0;  // "Free"
constexpr int B = 1;  // "Bad"

// Expected kbit/s per column, as the MPEG-1 and MPEG-2 bit-rate tables list
// them (MPEG 2.5 shares the MPEG-2 ones), each column from index 0 to 15.
constexpr int kM1L1[16] = {F,   32,  64,  96,  128, 160, 192, 224,
                           256, 288, 320, 352, 384, 416, 448, B};
constexpr int kM1L2[16] = {F,   32,  48,  56,  64,  80,  96,  112,
                           128, 160, 192, 224, 256, 320, 384, B};
constexpr int kM1L3[16] = {F,   32,  40,  48,  56,  64,  80,  96,
                           112, 128, 160, 192, 224, 256, 320, B};
constexpr int kM2L1[16] = {F,   32,  48,  56,  64,  80,  96,  112,
                           128, 144, 160, 176, 192, 224, 256, B};
constexpr int kM2Rest[16] = {F,  8,  16, 24,  32,  40,  48,  56,
                             64, 80, 96, 112, 128, 144, 160, B};
constexpr int kReserved[16] = {F, 32, B, B, B, B, B, B, B, B, B, B, B, B, B, B};

// Which column every version code (1-4) and layer code (0-3) selects.
const int* columnFor(int version, int layer) {
  // Version 3 is not a valid code and falls to the default. Layer 0 selects the reserved column
  // under version 1, but under 2 and 4 it reads the column of layers II and III.
  switch (version) {
    case 1:
      return layer == 1   ? kM1L1
             : layer == 2 ? kM1L2
             : layer == 3 ? kM1L3
                          : kReserved;
    case 2:
    case 4:
      return layer == 1 ? kM2L1 : kM2Rest;
    default:
      return kReserved;
  }
}

std::string expectedLine(int rate) {
  if (rate == F) return "\t\tBit rate:\tFree\n";
  if (rate == B) return "\t\tBit rate:\tBad\n";
  return "\t\tBit rate:\t" + std::to_string(rate) + " kBit\n";
}

}  // namespace

TEST(PrintBitRate, EveryIndexOfEveryVersionAndLayer) {
  for (int version = 1; version <= 4; ++version) {
    for (int layer = 0; layer <= 3; ++layer) {
      const int* column = columnFor(version, layer);
      for (int index = 0; index < 16; ++index) {
        SCOPED_TRACE(testing::Message() << "version " << version << " layer "
                                        << layer << " index " << index);
        // The low bits must not disturb the index.
        uint8_t byteTwo = static_cast<uint8_t>(index << 4 | 0x0B);
        // A new console for each index leaves just one line in the output. The guard is declared
        // after the fake it points to, so it is destroyed first.
        FakeConsole fake;
        ScopedConsole guard(&fake);
        EXPECT_EQ(printBitRate(byteTwo, version, layer), column[index]);
        EXPECT_EQ(fake.output(), expectedLine(column[index]));
      }
    }
  }
}

// The first three cases share index 9 and differ only in the layer, so they catch swapped columns.
// The last three use layer code 0, where the version decides between 8 and 32 kbit/s at index 1.
TEST(PrintBitRate, KnownHeaders) {
  struct Case {
    uint8_t byteTwo;
    int version, layer;
    const char* line;
  } cases[] = {
      {0x90, 1, 3, "\t\tBit rate:\t128 kBit\n"},
      {0x90, 1, 2, "\t\tBit rate:\t160 kBit\n"},
      {0x90, 1, 1, "\t\tBit rate:\t288 kBit\n"},
      {0x88, 4, 3, "\t\tBit rate:\t64 kBit\n"},
      {0x10, 2, 0, "\t\tBit rate:\t8 kBit\n"},
      {0x10, 1, 0, "\t\tBit rate:\t32 kBit\n"},
      {0x50, 1, 0, "\t\tBit rate:\tBad\n"},
  };
  for (const Case& c : cases) {
    // Without the cast to int, the uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << std::hex << int(c.byteTwo) << std::dec
                                    << " " << c.version << "/" << c.layer);
    FakeConsole fake;
    ScopedConsole guard(&fake);
    printBitRate(c.byteTwo, c.version, c.layer);
    EXPECT_EQ(fake.output(), c.line);
  }
}

TEST(PrintSampRate, EveryIndexOfEveryVersion) {
  struct Case {
    int version;
    const char* text[4];  // by index; nullptr: "ERROR"
    double kHz[4];
  } cases[] = {
      {1, {"44.1", "48", "32", nullptr}, {44.1, 48, 32, -1}},
      {2, {"22.05", "24", "16", nullptr}, {22.05, 24, 16, -1}},
      {4, {"11.025", "12", "8", nullptr}, {11.025, 12, 8, -1}},
      {3, {nullptr, nullptr, nullptr, nullptr}, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    // 0x93 leaves bits 3 and 2 clear for the index; index 2 turns it into 0x9B.
    for (int index = 0; index < 4; ++index) {
      SCOPED_TRACE(testing::Message()
                   << "version " << c.version << " index " << index);
      // Bit-rate and padding bits around the index must not disturb it.
      uint8_t byteTwo = static_cast<uint8_t>(0x93 | index << 2);
      FakeConsole fake;
      ScopedConsole guard(&fake);
      // Comparing doubles exactly works here, because both sides hold the same literals and no
      // arithmetic is done on them.
      EXPECT_EQ(printSampRate(byteTwo, c.version), c.kHz[index]);
      // The null test has to come before the joining, since a null pointer cannot be appended to a
      // string.
      std::string want = c.text[index] ? std::string("\t\tSampling rate:\t") +
                                             c.text[index] + " kHz\n"
                                       : "ERROR\n";
      EXPECT_EQ(fake.output(), want);
    }
  }
}
