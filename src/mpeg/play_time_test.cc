#include "mpeg/play_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A frame of `size` zero bytes that begins with the header FF b1 b2 b3.
Bytes frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t size = 417) {
  Bytes f(size, 0);
  f[0] = 0xFF;
  f[1] = b1;
  f[2] = b2;
  f[3] = b3;
  return f;
}

void put(Bytes* f, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) f->at(at + i) = text[i];
}

void put32(Bytes* f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f->at(at + i) = (v >> (24 - 8 * i)) & 0xFF;
}

// A frame with a Xing or Info header at `at`: id, flags, frame count.
Bytes xing(uint8_t b1, uint8_t b2, uint8_t b3, size_t at, const char* id,
           uint32_t flags, uint32_t frames) {
  Bytes f = frame(b1, b2, b3);
  put(&f, at, id);
  put32(&f, at + 4, flags);
  put32(&f, at + 8, frames);
  return f;
}

// A frame with a VBRI header holding a frame count.
Bytes vbri(uint8_t b1, uint8_t b2, uint8_t b3, uint32_t frames) {
  Bytes f = frame(b1, b2, b3);
  put(&f, 36, "VBRI");
  put32(&f, 36 + 14, frames);
  return f;
}

Bytes join(Bytes a, const Bytes& b) {
  for (uint8_t byte : b) a.push_back(byte);
  return a;
}

Bytes cut(Bytes a, size_t n) {
  a.resize(n);
  return a;
}

struct Case {
  const char* name;
  Bytes head;
  int64_t audioBytes;
  bool ok;
  double seconds;
  PlayTimeSource source;
  bool vbr = false;  // a Xing (not Info) or VBRI header
};

TEST(PlayingTime, FromFrameCountsOrBitRate) {
  const Case cases[] = {
      // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo: bytes over the rate.
      {"cbr", frame(0xFB, 0x90, 0x44), 1000000, true, 62.5,
       PlayTimeSource::kBitRate},
      // A Xing header after the 32 bytes of stereo side information.
      {"xing stereo", xing(0xFB, 0x90, 0x44, 36, "Xing", 0x0F, 441), 999999,
       true, 441 * 1152 / 44100.0, PlayTimeSource::kXing, true},
      // lame's CBR Info frame, mono (17 bytes of side information).
      {"info mono", xing(0xFB, 0x50, 0xC4, 21, "Info", 0x01, 100), 5, true,
       100 * 1152 / 44100.0, PlayTimeSource::kXing},
      // MPEG-2 (22.05 kHz) and MPEG 2.5 (8 kHz): 576 samples a frame.
      {"mpeg2 mono", xing(0xF3, 0x80, 0xC4, 13, "Xing", 0x01, 220), 5, true,
       220 * 576 / 22050.0, PlayTimeSource::kXing, true},
      {"mpeg2.5 stereo", xing(0xE3, 0x88, 0x00, 21, "Xing", 0x03, 70), 5, true,
       70 * 576 / 8000.0, PlayTimeSource::kXing, true},
      // With a CRC the header comes two bytes later.
      {"xing after crc", xing(0xFA, 0x90, 0x44, 38, "Xing", 0x01, 50), 5, true,
       50 * 1152 / 44100.0, PlayTimeSource::kXing, true},
      // A Xing header without a frame count: the bit rate it is.
      {"xing no count", xing(0xFB, 0x90, 0x44, 36, "Xing", 0x0E, 441), 16000,
       true, 1.0, PlayTimeSource::kBitRate, true},
      {"vbri", vbri(0xFB, 0xA0, 0x44, 1000), 5, true, 1000 * 1152 / 44100.0,
       PlayTimeSource::kVbri, true},
      // Layer II (1152 samples) has no Xing: bytes over 192 kbit/s.
      {"layer II", frame(0xFD, 0xA4, 0x04), 240000, true, 10.0,
       PlayTimeSource::kBitRate},
      // Stray bytes and false syncs (reserved fields) before the frame.
      {"after junk",
       join(Bytes{0x00, 0xFF, 0xE9, 0x90, 0x00, 0xFF, 0xFB, 0xF0, 0x44, 0xFF,
                  0xFB, 0x9C, 0x00, 0x12},
            frame(0xFB, 0x90, 0x44)),
       16000, true, 1.0, PlayTimeSource::kBitRate},
      {"free format", frame(0xFB, 0x00, 0x44), 16000, false, 0,
       PlayTimeSource::kBitRate},
      {"no frame", Bytes(100, 0xAA), 16000, false, 0, PlayTimeSource::kBitRate},
      // A header cut short by the end of what was read.
      {"cut header", Bytes{0x00, 0xFF, 0xFB, 0x90}, 16000, false, 0,
       PlayTimeSource::kBitRate},
      // Only the part of the Xing header that was read counts.
      {"xing cut", cut(xing(0xFB, 0x90, 0x44, 36, "Xing", 1, 9), 44), 16000,
       true, 1.0, PlayTimeSource::kBitRate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayTime t;
    ASSERT_EQ(playingTime(c.head.data(), c.head.size(), c.audioBytes, &t),
              c.ok);
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(t.seconds, c.seconds);
    EXPECT_EQ(t.source, c.source);
    EXPECT_EQ(t.vbr, c.vbr);
    EXPECT_EQ(t.audioBytes, c.audioBytes);
  }
}

TEST(PlayingTime, AverageOverTheAudio) {
  struct Case {
    double seconds;
    int64_t audioBytes;
    int kbit;
  } cases[] = {
      {10.0, 237500, 190},  // 190 kbit/s exactly
      {12.04, 67500, 45},   // 44.85: rounded up
      {3.0, 16875, 45},     // 45.0
      {3.0, 16687, 44},     // 44.498: rounded down
      {2.0, 11125, 45},     // 44.5: a half, rounded up
      {0.0, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audioBytes);
    PlayTime t;
    t.seconds = c.seconds;
    t.audioBytes = c.audioBytes;
    EXPECT_EQ(averageKbit(t), c.kbit);
  }
}

}  // namespace
