/*
 * Builds four-byte headers by hand to check that valid ones give the right frame length and sample
 * count, that one bad field is enough for refusal, and which headers can follow one another in a
 * stream.
 */
#include "mpeg/frame_header.h"

#include <gtest/gtest.h>

#include "mpeg/rates.h"

namespace {

TEST(FrameHeader, LengthsOfEveryLayer) {
  struct Case {
    const char* name;
    uint8_t b1, b2, b3;
    size_t bytes;
    int samples;
  } cases[] = {
      // 144 x 128000 / 44100 = 417.96: cut, and one more with padding.
      {"mpeg1 III 128 44.1", 0xFB, 0x90, 0x44, 417, 1152},
      {"padded", 0xFB, 0x92, 0x44, 418, 1152},
      {"mpeg1 III 320 32", 0xFB, 0xE8, 0x00, 1440, 1152},
      // MPEG 2 and 2.5 Layer III: 576 samples, 72 bytes per bit/s / Hz.
      {"mpeg2 III 64 22.05", 0xF3, 0x80, 0xC4, 208, 576},
      {"mpeg2.5 III 8 8", 0xE3, 0x18, 0xC0, 72, 576},
      // Layer I counts slots of four bytes: (12 x 32000 / 48000) x 4.
      {"mpeg1 I 32 48", 0xFF, 0x14, 0x00, 32, 384},
      {"mpeg1 I 32 48 padded", 0xFF, 0x16, 0x00, 36, 384},
      {"mpeg1 II 192 48", 0xFD, 0xA4, 0x04, 576, 1152},
      {"mpeg2 II 64 24", 0xF5, 0x84, 0x00, 384, 1152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t bytes[4] = {0xFF, c.b1, c.b2, c.b3};
    FrameHeader h;
    // A failure must end the test here: a refused header can leave hz unset or 0, and frameBytes
    // divides by it.
    ASSERT_TRUE(parseFrameHeader(bytes, &h));
    EXPECT_EQ(frameBytes(h), c.bytes);
    EXPECT_EQ(samplesPerFrame(h), c.samples);
  }
}

TEST(FrameHeader, ReservedFieldsAndStreams) {
  // Each row is the valid FF FB 90 44 with one field changed, so no other check can cause the
  // refusal.
  const uint8_t bad[][4] = {
      {0xFF, 0xDB, 0x90, 0x44},  // no sync
      {0xFF, 0xEB, 0x90, 0x44},  // reserved version
      {0xFF, 0xF9, 0x90, 0x44},  // reserved layer
      {0xFF, 0xFB, 0x9C, 0x44},  // reserved sampling rate
      {0xFF, 0xFB, 0xF0, 0x44},  // forbidden bit rate
  };
  for (const auto& b : bad) {
    FrameHeader h;
    // Widened to int because a uint8_t would print as a character.
    EXPECT_FALSE(parseFrameHeader(b, &h)) << int{b[1]} << " " << int{b[2]};
  }
  const uint8_t a[4] = {0xFF, 0xFB, 0x90, 0x44};
  const uint8_t otherRate[4] = {0xFF, 0xFB, 0xB0, 0xC4};  // 192, mono
  const uint8_t otherHz[4] = {0xFF, 0xFB, 0x94, 0x44};    // 48 kHz
  const uint8_t free[4] = {0xFF, 0xFB, 0x00, 0x44};
  FrameHeader ha, hb, hc, hd;
  ASSERT_TRUE(parseFrameHeader(a, &ha) && parseFrameHeader(otherRate, &hb) &&
              parseFrameHeader(otherHz, &hc) && parseFrameHeader(free, &hd));
  // Bit rate and channel mode may change from frame to frame within a stream.
  EXPECT_TRUE(sameStream(ha, hb));
  EXPECT_FALSE(sameStream(ha, hc));
  // Order matters: only the second header's rate is tested, so the free-format one is refused as
  // the follower, not as the first.
  EXPECT_FALSE(sameStream(ha, hd));
  EXPECT_EQ(frameBytes(hd), 0u);
  EXPECT_EQ(hd.kbit, kFreeRate);
}

}  // namespace
