#include "browse/song_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browse/test_catalogue.h"
#include "platform/platform.h"
#include "platform/testing/memory_disk.h"

namespace {

using namespace std::string_literals;

DirList musicDirs() {
  CatalogueHeader header;
  header.numSubs = 1;
  std::strcpy(header.baseDir, "D:\\MUSIC");
  std::strcpy(header.subs[0], "ROCK");
  DirList dirs;
  fillDirList(header, &dirs);
  return dirs;
}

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
    int16_t subDir;
    bool onDisk;
    std::string file;
    int32_t recordSize;
    int32_t seconds;
  } cases[] = {
      // 3,829 frames of 1,152 samples at 44.1 kHz: 100.02 s, whatever the
      // size.
      {"xing", 1, true, frame(3829) + std::string(50000, '\0'), 50417, 100},
      // A picture in the tag and an ID3v1 tag are no audio.
      {"cbr with tags", 1, true, id3v2(200000) + cbr + id3v1, 360266, 10},
      {"cbr in base", 0, true, cbr, 160000, 10},
      // Not where the player would look, or no frame in it: the estimate.
      {"missing", 1, false, cbr, 4000000, 250},
      {"no frame", 1, true, std::string(160000, '\0'), 4000000, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    const std::string path =
        c.subDir == 0 ? "D:\\MUSIC\\SONG1.MP3" : "D:\\MUSIC\\ROCK\\SONG1.MP3";
    if (c.onDisk) disk.file(path) = c.file;
    ScopedDisk useDisk(&disk);
    MusicRecord r = songRecord(1);
    r.subDir = c.subDir;
    r.sizeMB = c.recordSize;
    EXPECT_EQ(songLength(musicDirs(), r, 128), c.seconds);
  }
}

}  // namespace
