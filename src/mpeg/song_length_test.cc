#include "mpeg/song_length.h"

#include <gtest/gtest.h>

#include <string>

#include "mpeg/rates.h"
#include "platform/platform.h"
#include "platform/testing/memory_disk.h"

namespace {

TEST(SongSeconds, SizeOverBitRate) {
  struct Case {
    int32_t size;
    int bitRate;
    int32_t seconds;
  } cases[] = {
      {4000000, 128, 250},         // 4 min 10 sec
      {3000000, kBadRate, 24000},  // counted as 1 kbit/s: 400 min
      {3000000, kFreeRate, 0},
      {0, 128, 0},
      {INT32_MAX, kBadRate, 17179869},  // beyond 16 bits, not cut
      {-9500000, 128, 0},               // a damaged record's size counts as 0
      {INT32_MIN, kBadRate, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(songSeconds(c.size, c.bitRate), c.seconds);
  }
}

}  // namespace

namespace {

using namespace std::string_literals;

// An MPEG-1 Layer III frame at 128 kbit/s, 44.1 kHz, stereo; with a Xing
// header holding a frame count when numFrames is not 0.
std::string frame(uint32_t numFrames = 0) {
  std::string f = "\xFF\xFB\x90\x44"s + std::string(413, '\0');
  if (numFrames != 0) {
    f.replace(36, 12,
              "Xing\0\0\0\x01"s + static_cast<char>(numFrames >> 24) +
                  static_cast<char>(numFrames >> 16) +
                  static_cast<char>(numFrames >> 8) +
                  static_cast<char>(numFrames));
  }
  return f;
}

// An ID3v2 tag with bodySize bytes of would-be frame syncs.
std::string id3v2(size_t bodySize) {
  return "ID3\x03\0\0"s + static_cast<char>((bodySize >> 21) & 0x7F) +
         static_cast<char>((bodySize >> 14) & 0x7F) +
         static_cast<char>((bodySize >> 7) & 0x7F) +
         static_cast<char>(bodySize & 0x7F) + std::string(bodySize, '\xFF');
}

TEST(SongLength, FromTheFileElseFromTheRecord) {
  const std::string id3v1 = "TAG" + std::string(125, 'x');
  // 160,000 bytes of audio at 128 kbit/s last 10 s.
  const std::string cbr = frame() + std::string(160000 - 417, '\x55');
  struct Case {
    const char* name;
    bool onDisk;
    std::string file;
    int32_t recordSize;
    int32_t seconds;
  } cases[] = {
      // 3,829 frames of 1,152 samples at 44.1 kHz: 100.02 s, whatever the
      // size.
      {"xing", true, frame(3829) + std::string(50000, '\0'), 50417, 100},
      // A picture in the tag and an ID3v1 tag are no audio.
      {"cbr with tags", true, id3v2(200000) + cbr + id3v1, 360138, 10},
      {"cbr", true, cbr, 160000, 10},
      // No such file, or no frame in it: the record's estimate.
      {"missing", false, cbr, 4000000, 250},
      {"no frame", true, std::string(160000, '\0'), 4000000, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    if (c.onDisk) disk.file("D:\\MUSIC\\ROCK\\SONG1.MP3") = c.file;
    ScopedDisk useDisk(&disk);
    EXPECT_EQ(
        songTiming("D:\\MUSIC\\ROCK\\SONG1.MP3", c.recordSize, 128).seconds,
        c.seconds);
  }
}

}  // namespace
