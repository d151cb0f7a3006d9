#include "platform/disk/posix_read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk/posix_disk.h"
#include "platform/dos/dos_name.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

std::string numbered(int i, size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) {
    bytes[k] = static_cast<char>((i * 31 + k * 7) & 0xFF);
  }
  return bytes;
}

int openDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dir != nullptr && readdir(dir) != nullptr) ++count;
  if (dir != nullptr) closedir(dir);
  return count;
}

// The descriptors open once they come to `want`, or after two seconds: a
// worker still leaving a search may hold its directory or a last batch of
// files for a moment.
int descriptorsSettledAt(int want) {
  int now = openDescriptors();
  for (int i = 0; i < 200 && now != want; ++i) {
    usleep(10000);
    now = openDescriptors();
  }
  return now;
}

int64_t everyFileCovered(const FilePieces&) { return kPiecesCover; }
int64_t noFileCovered(const FilePieces& pieces) { return pieces.size; }

// 16 bytes at 2,500 and at 4,000 (of a file that has them) as what the
// reader reads beyond its first bytes, one place after the other, and of
// the blocks read there all it reads.
constexpr int64_t kFarReads[] = {2500, 4000};
int64_t readsAt2500And4000(const FilePieces& pieces) {
  for (size_t i = 0; i < pieces.count && pieces.reach != nullptr; ++i) {
    const FilePiece& p = pieces.piece[i];
    const bool far = p.start == kFarReads[0] || p.start == kFarReads[1];
    pieces.reach[i] = far ? std::min<size_t>(p.len, 16) : p.len;
  }
  for (int64_t at : kFarReads) {
    bool held = at + 16 > pieces.size;
    for (size_t i = 0; i < pieces.count; ++i) {
      const FilePiece& p = pieces.piece[i];
      held = held || (at >= p.start &&
                      at + 16 <= p.start + static_cast<int64_t>(p.len));
    }
    if (!held) return at;
  }
  return kPiecesCover;
}

// A directory of many files is opened and read ahead of the search: each
// file found must be the one its name says, whole, in the search's order,
// and what is not a regular file is still never opened. So too when the
// helpers close the files after their first reads (a cover rule that says
// yes to all): a read past those bytes opens the file again.
class PosixDiskSearchCover : public testing::TestWithParam<PiecesCover> {};

INSTANTIATE_TEST_SUITE_P(Rules, PosixDiskSearchCover,
                         testing::Values(nullptr, &everyFileCovered,
                                         &noFileCovered, &readsAt2500And4000));

TEST_P(PosixDiskSearchCover, FilesReadAheadAreTheFilesFoundInOrder) {
  ScopedTempDir tmp;
  const size_t sizes[] = {0, 5, 1000, 1100, 1200, 3000, 20000};
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.mp3", i);
    writeFile(tmp.file(name), numbered(i, sizes[i % 7]));
  }
  ASSERT_EQ(mkfifo(tmp.file("f150x.mp3").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(tmp.file("f151x.mp3").c_str(), 0755), 0);
  ASSERT_EQ(symlink("f000.mp3", tmp.file("f152x.mp3").c_str()), 0);
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, tmp.file("f150x.mp3").c_str(), IN_OPEN),
            0);

  PosixDisk disk(tmp.path());
  disk.setPiecesCover(GetParam());
  std::vector<std::string> names;
  FindBlock block;
  for (int done = disk.findFirst("*.mp3", &block); done == 0;
       done = disk.findNext(&block)) {
    names.push_back(block.ff_name);
    const std::string name = block.ff_name;
    const int i = name == "f152x.mp3" ? 0 : std::stoi(name.substr(1, 3));
    const std::string want = numbered(i, sizes[i % 7]);
    ASSERT_EQ(block.ff_fsize, static_cast<int32_t>(want.size())) << name;
    std::unique_ptr<File> file = disk.open(block.ff_name, OpenMode::kRead);
    ASSERT_NE(file, nullptr) << name;
    std::string head(16, '\0'), tail(128, '\0'), whole(want.size(), '\0');
    head.resize(file->read(head.data(), head.size()));
    EXPECT_EQ(head, want.substr(0, 16)) << name;
    if (want.size() >= 128) {
      ASSERT_TRUE(
          file->seek(static_cast<int32_t>(want.size() - 128), Whence::kSet));
      ASSERT_EQ(file->read(tail.data(), 128), 128u);
      EXPECT_EQ(tail, want.substr(want.size() - 128)) << name;
    }
    ASSERT_TRUE(file->seek(0, Whence::kSet));
    whole.resize(file->read(whole.data(), whole.size()));
    EXPECT_EQ(whole, want) << name;
  }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(names.size(), size_t{kFiles + 1});  // and the link
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
  ::close(watch);
}

// Searches 40 songs of 5,000 numbered bytes, the reader's reads covered by
// `cover`; each song found is opened, then another file is put in its
// place, and check(name, file, want) reads the stream, want being the
// song's bytes before.
void searchReplacingEach(PiecesCover cover,
                         const std::function<void(const std::string&, File*,
                                                  const std::string&)>& check) {
  ScopedTempDir tmp;
  for (int i = 0; i < 40; ++i) {
    writeFile(tmp.file("r" + std::to_string(i) + ".mp3"), numbered(i, 5000));
  }
  PosixDisk disk(tmp.path());
  disk.setPiecesCover(cover);
  FindBlock block;
  for (int done = disk.findFirst("*.mp3", &block); done == 0;
       done = disk.findNext(&block)) {
    const std::string name = block.ff_name;
    const std::string want = numbered(std::stoi(name.substr(1)), 5000);
    std::unique_ptr<File> file = disk.open(block.ff_name, OpenMode::kRead);
    ASSERT_NE(file, nullptr) << name;
    const std::string other = tmp.file("new.tmp");
    writeFile(other, std::string(5000, 'x'));
    ASSERT_EQ(std::rename(other.c_str(), tmp.file(name).c_str()), 0);
    check(name, file.get(), want);
  }
}

// A file closed after its first reads and then put in another's place is not
// read on from the newcomer: past the bytes read, the stream ends short.
TEST(PosixDiskSearch, AFileReplacedAfterItsFirstReadsIsNotReadOn) {
  int numReplaced = 0;
  searchReplacingEach(
      &everyFileCovered,
      [&](const std::string& name, File* file, const std::string& want) {
        std::string head(16, '\0');
        head.resize(file->read(head.data(), head.size()));
        EXPECT_EQ(head, want.substr(0, 16)) << name;
        std::string whole(want.size(), '\0');
        ASSERT_TRUE(file->seek(0, Whence::kSet));
        whole.resize(file->read(whole.data(), whole.size()));
        // Read ahead and closed: its first bytes only. Opened by the search
        // itself (the first files, before the helpers come): all of its own.
        EXPECT_EQ(whole, want.substr(0, whole.size())) << name;
        if (whole.size() < want.size()) ++numReplaced;
      });
  EXPECT_GT(numReplaced, 0);
}

// The helper reads on where the rule says the reader goes, keeping of each
// block what the rule says is read, before it closes the file: those bytes
// are the old file's after it was replaced, and a byte between them is no
// longer read. With one warm worker or none, the files stay open.
TEST(PosixDiskSearch, TheBytesTheRuleAsksForAreReadBeforeTheClose) {
  int numClosed = 0;
  searchReplacingEach(
      &readsAt2500And4000,
      [&](const std::string& name, File* file, const std::string& want) {
        for (int64_t at : kFarReads) {
          std::string bytes(16, '\0');
          ASSERT_TRUE(file->seek(static_cast<int32_t>(at), Whence::kSet));
          bytes.resize(file->read(bytes.data(), bytes.size()));
          EXPECT_EQ(bytes, want.substr(static_cast<size_t>(at), 16)) << name;
        }
        // Past the 16 bytes kept at 2,500: ends short once closed (the search's
        // own first files stay open, and read on).
        std::string between(16, '\0');
        ASSERT_TRUE(file->seek(2516, Whence::kSet));
        between.resize(file->read(between.data(), between.size()));
        if (between.empty()) {
          ++numClosed;
        } else {
          EXPECT_EQ(between, want.substr(2516, 16)) << name;
        }
      });
  if (ReadAhead::warmWorkers() >= 2) {
    EXPECT_GT(numClosed, 0);
  } else {
    EXPECT_EQ(numClosed, 0);
  }
}

// A search given up halfway leaves no file open behind it.
TEST(PosixDiskSearch, AnAbandonedSearchClosesWhatWasReadAhead) {
  ScopedTempDir tmp;
  for (int i = 0; i < 200; ++i) {
    writeFile(tmp.file("s" + std::to_string(i) + ".mp3"), numbered(i, 2000));
  }
  PosixDisk disk(tmp.path());
  // Idle workers hold nothing; one still finishing a search may hold its
  // directory or the last of its files for a moment.
  const int before = openDescriptors();
  FindBlock warm;  // the workers are started by the first search
  ASSERT_EQ(disk.findFirst("*.mp3", &warm), 0);
  while (disk.findNext(&warm) == 0) {
  }
  EXPECT_EQ(descriptorsSettledAt(before), before) << "after a whole search";
  {
    FindBlock block;
    ASSERT_EQ(disk.findFirst("*.mp3", &block), 0);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(disk.findNext(&block), 0);
    EXPECT_GT(openDescriptors(), before);
  }
  EXPECT_EQ(descriptorsSettledAt(before), before) << "after a search given up";
}

// Whether the first page of a file is in the page cache, asked without
// reading it (a read that must not wait would still start the disk's read);
// after evict(), a file system that keeps its pages regardless (tmpfs) says
// yes at once.
bool headCached(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  void* map = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  unsigned char page = 0;
  const bool cached = mincore(map, 4096, &page) == 0 && (page & 1) != 0;
  munmap(map, 4096);
  return cached;
}

void evict(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// A directory to come is asked for ahead by the first songs its search will
// take, in host-name order (capitals folded), whatever order the host lists
// them in: those come into the page cache, and no other file does, neither
// a later song nor one the pattern does not match.
TEST(ReadDirAhead, AsksForTheFirstSongsTheSearchTakes) {
  ScopedTempDir tmp;
  std::vector<std::string> songs;
  for (int i = 0; i < 40; ++i) {
    char name[16];
    // Capitals on every third, so that byte order is not the search's.
    std::snprintf(name, sizeof name, i % 3 == 0 ? "S%02d.MP3" : "s%02d.mp3",
                  39 - i);
    songs.push_back(name);
  }
  const std::vector<std::string> others = {"a-notes.txt", ".hidden.mp3"};
  for (const std::string& name : songs) {
    writeFile(tmp.file(name), numbered(1, 8192));
  }
  for (const std::string& name : others) {
    writeFile(tmp.file(name), numbered(2, 8192));
  }
  for (const std::string& name : songs) evict(tmp.file(name));
  for (const std::string& name : others) evict(tmp.file(name));
  if (headCached(tmp.file(songs[0]))) {
    GTEST_SKIP() << "this file system keeps the pages of evicted files";
  }

  read_ahead_host::readDirAhead(tmp.path(), "*.MP3", 6);
  std::sort(songs.begin(), songs.end(),
            [](const std::string& a, const std::string& b) {
              return hostNameLess(a, b);
            });
  // The advice is acted on beside this thread: wait for the six.
  const auto asked = [&] {
    return std::all_of(
        songs.begin(), songs.begin() + 6,
        [&](const std::string& s) { return headCached(tmp.file(s)); });
  };
  for (int i = 0; i < 200 && !asked(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (size_t i = 0; i < songs.size(); ++i) {
    EXPECT_EQ(headCached(tmp.file(songs[i])), i < 6) << songs[i];
  }
  for (const std::string& name : others) {
    EXPECT_FALSE(headCached(tmp.file(name))) << name;
  }
}

// The files a search read ahead are closed on a helper, a batch at a time,
// once the probe is done with them; the last batch when the search ends;
// and a stream kept past the search's end is closed at its own close.
TEST(PosixDiskSearch, ReadAheadFilesAreClosedOnceDoneWithWhenever) {
  ScopedTempDir tmp;
  for (int i = 0; i < 203; ++i) {
    writeFile(tmp.file("s" + std::to_string(i) + ".mp3"), numbered(i, 2000));
  }
  PosixDisk disk(tmp.path());
  const int before = openDescriptors();
  std::unique_ptr<File> kept;
  {
    FindBlock block;
    for (int done = disk.findFirst("*.mp3", &block); done == 0;
         done = disk.findNext(&block)) {
      std::unique_ptr<File> file = disk.open(block.ff_name, OpenMode::kRead);
      ASSERT_NE(file, nullptr);
      char head[4];
      ASSERT_EQ(file->read(head, sizeof head), sizeof head);
      if (!kept) {
        kept = std::move(file);
      } else {
        EXPECT_TRUE(file->close());
      }
    }
  }
  EXPECT_EQ(descriptorsSettledAt(before + 1), before + 1) << "the stream kept";
  EXPECT_TRUE(kept->close());
  EXPECT_EQ(openDescriptors(), before) << "closed at once";
}

// Near the end of a search, the next directory the run announced and
// listed ahead is read ahead too, though a later one was listed ahead after
// it. Its search takes that up when the directory is as listed, and finds
// the directory as it is when it was changed meanwhile; either way each
// file is its own, in order, and what was read ahead and not taken is
// closed.
TEST(PosixDiskSearch, TheNextDirectoryReadAheadIsSearchedAsItIsThen) {
  if (ReadAhead::warmWorkers() == 0) GTEST_SKIP() << "no workers here";
  struct Case {
    bool changed;
    bool laterListed;  // the directory after b listed ahead too
  };
  for (const Case& c : {Case{false, false}, Case{true, false},
                        Case{false, true}, Case{true, true}}) {
    const bool changed = c.changed;
    SCOPED_TRACE(changed ? "changed meanwhile" : "as listed");
    SCOPED_TRACE(c.laterListed ? "c listed ahead after b" : "b alone");
    ScopedTempDir tmp;
    ASSERT_EQ(mkdir(tmp.file("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp.file("b").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp.file("c").c_str(), 0755), 0);
    writeFile(tmp.file("c/c.mp3"), numbered(0, 1500));
    constexpr int kFiles = 200;
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d.mp3", i);
      writeFile(tmp.file(std::string("a/") + name), numbered(i, 1500));
      writeFile(tmp.file(std::string("b/") + name), numbered(1000 + i, 1500));
    }
    PosixDisk disk(tmp.path());
    const int before = openDescriptors();
    // What b's read-ahead holds once started, its directory and files not
    // yet taken, shows in the descriptors; on a loaded machine the listing
    // of b may come too late for one search of a, and a is searched again.
    bool readAhead = false;
    for (int attempt = 0; attempt < 5 && !readAhead; ++attempt) {
      disk.willSearch({"a", "b", "c"}, "*.mp3");
      disk.listAhead("b");
      if (c.laterListed) disk.listAhead("c");
      ASSERT_TRUE(disk.changeDir("a"));
      FindBlock block;
      ASSERT_EQ(disk.findFirst("*.mp3", &block), 0);
      // Time for the listing of b before the search comes near its end.
      usleep(50000 << attempt);
      while (disk.findNext(&block) == 0) {
      }
      // The fills of b's files may still be on their way: on two
      // processors its one worker comes to them once a's search is done.
      // A window of them is open once they are in; fewer may be a's last
      // files, still on their way to a worker's close.
      for (int i = 0; i < 200 && !readAhead; ++i) {
        readAhead = openDescriptors() >= before + int{ReadAhead::kWindow};
        if (!readAhead) usleep(10000);
      }
      ASSERT_TRUE(disk.changeDir(".."));
    }
    EXPECT_TRUE(readAhead);
    std::vector<int> want;
    for (int i = 0; i < kFiles; ++i) want.push_back(1000 + i);
    if (changed) {
      // A file gone, one new, one rewritten: b lists anew.
      ASSERT_EQ(unlink(tmp.file("b/f010.mp3").c_str()), 0);
      writeFile(tmp.file("b/f200.mp3"), numbered(5000, 1500));
      writeFile(tmp.file("b/f020.mp3"), numbered(6000, 1500));
      want.erase(want.begin() + 10);
      want[19] = 6000;
      want.push_back(5000);
    }
    ASSERT_TRUE(disk.changeDir("b"));
    std::vector<int> found;
    FindBlock block;
    for (int done = disk.findFirst("*.mp3", &block); done == 0;
         done = disk.findNext(&block)) {
      std::unique_ptr<File> file = disk.open(block.ff_name, OpenMode::kRead);
      ASSERT_NE(file, nullptr) << block.ff_name;
      std::string bytes(1500, '\0');
      bytes.resize(file->read(bytes.data(), bytes.size()));
      const size_t at = found.size();
      found.push_back(at < want.size() && bytes == numbered(want[at], 1500)
                          ? want[at]
                          : -1);
    }
    EXPECT_EQ(found, want);
    EXPECT_EQ(descriptorsSettledAt(before), before);
  }
}

}  // namespace
