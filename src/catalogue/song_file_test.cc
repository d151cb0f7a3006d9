#include "catalogue/song_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"
#include "support/records.h"

namespace {

// A stand-in for the build run's probe: the last 128 bytes are the tag
// block, the first byte the frame capture.
bool lastBytesProbe(File* file, const char*, int32_t size,
                    uint8_t tag[kId3Size], FrameData* frame) {
  uint8_t first = 0;
  if (file->read(&first, 1) != 1) return false;
  *frame = FrameData{0, first, 0, 0};
  return file->seek(size - static_cast<int32_t>(kId3Size), Whence::kSet) &&
         file->read(tag, kId3Size) == kId3Size;
}

class ScopedProbe {
 public:
  explicit ScopedProbe(SongProbe probe) { setSongProbe(probe); }
  ~ScopedProbe() { setSongProbe(nullptr); }
};

// 300 bytes ending in a tag block whose title is `title`.
std::string songBytes(const std::string& title) {
  std::string bytes(172, 'a');
  std::string tag(kId3Size, '\0');
  tag.replace(0, 3, "TAG");
  tag.replace(3, title.size(), title);
  return bytes + tag;
}

// Gives `path` the modification time of `from`, as touch -r does.
void copyTime(const std::string& from, const std::string& path) {
  struct stat st;
  ASSERT_EQ(stat(from.c_str(), &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The record the build run would have made of the file at DOS path `path`.
MusicRecord recordOf(const char* path, const char* name) {
  MusicRecord r = {};
  std::strcpy(r.fileName, name);
  std::unique_ptr<File> file = disk().open(path, OpenMode::kRead);
  EXPECT_NE(file, nullptr);
  if (!file) return r;
  file->seek(0, Whence::kEnd);
  r.sizeMB = file->tell();
  file->getftime(&r.ft.time, &r.ft.date);
  file->seek(0, Whence::kSet);
  lastBytesProbe(file.get(), path, r.sizeMB,
                 reinterpret_cast<uint8_t*>(&r.id3Data), &r.myFrame);
  return r;
}

// "Track 01 - Intro.mp3" is catalogued as TRACK0~1.MP3; then files are
// added, changed or removed beside it, of the same size and time.
TEST(FindSongFile, FollowsTheSongWhenItsAliasMoves) {
  const struct {
    const char* what;
    const char* other;  // added beside it, same size and time
    bool removeSong;    // the catalogued file removed afterwards
    bool sameTag;       // the added file's tag block is the song's
    SongFile found;
    const char* foundName;  // the host name fullPath gives
  } kCases[] = {
      {"nothing changed", nullptr, false, false, SongFile::kAtItsName,
       "Track 01 - Intro.mp3"},
      {"a file that sorts first took the alias", "Track 00 - Other.mp3", false,
       false, SongFile::kMoved, "Track 01 - Intro.mp3"},
      {"a file that sorts last", "Track 02 - Other.mp3", false, false,
       SongFile::kAtItsName, "Track 01 - Intro.mp3"},
      {"the song gone, another file has its alias", "Track 00 - Other.mp3",
       true, false, SongFile::kChanged, "Track 00 - Other.mp3"},
      {"the song gone, a copy of it under another name", "Track 00 - Other.mp3",
       true, true, SongFile::kAtItsName, "Track 00 - Other.mp3"},
      {"the song gone, nothing in its place", nullptr, true, false,
       SongFile::kMissing, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    const std::string song = dir.file("Track 01 - Intro.mp3");
    writeFile(song, songBytes("Intro"));
    PosixDisk posixDisk(dir.path());
    ScopedDisk useDisk(&posixDisk);
    ScopedProbe probe(lastBytesProbe);
    const DirList dirs = dirListOf(dosPath(dir.path()), {});
    const std::string catalogued = dosPath(dir.path()) + "\\TRACK0~1.MP3";
    const MusicRecord record = recordOf(catalogued.c_str(), "TRACK0~1.MP3");
    if (c.other != nullptr) {
      writeFile(dir.file(c.other), songBytes(c.sameTag ? "Intro" : "Other"));
      copyTime(song, dir.file(c.other));
    }
    if (c.removeSong) unlink(song.c_str());
    PosixDisk freshDisk(dir.path());  // the directory as it is now
    ScopedDisk useFresh(&freshDisk);

    char fullPath[kFullPathSize];
    EXPECT_EQ(findSongFile(dirs, record, fullPath), c.found);
    if (c.foundName == nullptr) {
      EXPECT_EQ(std::string(fullPath), catalogued);
      continue;
    }
    std::string host;
    ASSERT_TRUE(disk().hostPath(fullPath, &host)) << fullPath;
    EXPECT_EQ(host, dir.file(c.foundName));
  }
}

// The browser holds records whose texts are cleaned for the screen; the
// listing reads them as stored. Both are the song.
TEST(FindSongFile, TakesStoredAndCleanedRecords) {
  ScopedTempDir dir;
  writeFile(dir.file("SONG.MP3"), songBytes(std::string(30, 'T')));
  PosixDisk posixDisk(dir.path());
  ScopedDisk useDisk(&posixDisk);
  ScopedProbe probe(lastBytesProbe);
  const DirList dirs = dirListOf(dosPath(dir.path()), {});
  const std::string path = dosPath(dir.path()) + "\\SONG.MP3";
  MusicRecord record = recordOf(path.c_str(), "SONG.MP3");
  char fullPath[kFullPathSize];
  EXPECT_EQ(findSongFile(dirs, record, fullPath), SongFile::kAtItsName);
  record.id3Data.mp3Title[29] = '\0';  // as the clean-up cuts it
  EXPECT_EQ(findSongFile(dirs, record, fullPath), SongFile::kAtItsName);
  record.myFrame.byteOne ^= 1;  // the frame capture counts too
  EXPECT_EQ(findSongFile(dirs, record, fullPath), SongFile::kChanged);
  record.subDir = 5;
  EXPECT_EQ(findSongFile(dirs, record, fullPath), SongFile::kNoPath);
}

}  // namespace
