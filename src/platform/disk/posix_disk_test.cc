#include "platform/disk/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

void makeFile(const std::string& path, const std::string& content = "") {
  writeFile(path, content);
}

std::vector<std::string> listAll(Disk& disk, const char* path) {
  std::vector<std::string> names;
  std::unique_ptr<DirListing> listing = disk.openDir(path);
  if (!listing) return {"(cannot list)"};
  char name[kDosNameSize];
  while (listing->next(name)) names.push_back(name);
  return names;
}

// tmp/Music Collection/01 Intro.mp3, tmp/Docs/{readme,Twin,twin}.txt
class PosixDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(tmp_.file("Music Collection").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp_.file("Docs").c_str(), 0755), 0);
    makeFile(tmp_.file("Music Collection/01 Intro.mp3"), "id3");
    makeFile(tmp_.file("Docs/readme.txt"), "text");
    makeFile(tmp_.file("Docs/Twin.txt"));
    makeFile(tmp_.file("Docs/twin.txt"));
    base_ = disk_.getCurDir();
  }

  ScopedTempDir tmp_;
  PosixDisk disk_{tmp_.path()};
  std::string base_;  // the temporary directory's DOS path, no drive
};

TEST_F(PosixDiskTest, ChangeDirResolvesEveryKindOfPathOrChangesNothing) {
  std::string parent = base_.substr(0, base_.rfind('\\'));
  std::string docs = base_ + "\\Docs";
  std::string music = base_ + "\\MUSICC~1";
  struct Case {
    std::string path;
    bool ok;
    std::string curDir;  // after the call
  } cases[] = {
      {"Docs", true, docs},
      {"dOCS", true, docs},  // wrong case
      {"Docs\\", true, docs},
      {"Docs\\\\\\", true, docs},         // repeated separators
      {"Music Collection", true, music},  // host name
      {"musicc~1", true, music},          // 8.3 name, any case
      {"MUSICC~1/../Docs", true, docs},   // '/' and ".."
      {".\\Docs\\.", true, docs},
      {"C:Docs", true, docs},                   // drive, relative
      {"c:\\" + base_ + "\\docs", true, docs},  // drive in lower case
      {"\\" + base_ + "/Docs", true, docs},     // absolute without drive
      {tmp_.path() + "/Music Collection", true, music},  // a host path
      {"..", true, parent},
      {"C:\\", true, ""},
      {"C:", true, base_},
      {"D:\\", false, base_},  // the only drive is C:
      {"a:Docs", false, base_},
      {"Nowhere", false, base_},
      {"Docs\\Nowhere", false, base_},     // nothing changes halfway
      {"Docs\\readme.txt", false, base_},  // a file is no directory
      {"\\..", false, base_},              // the root has no parent
      {"", false, base_},
  };
  // One disk throughout, so the names of the levels above the temporary
  // directory stay as base_ has them while other tests make and remove
  // directories beside it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(disk_.changeDir(tmp_.path().c_str()));
    PosixDisk& disk = disk_;
    EXPECT_EQ(disk.changeDir(c.path.c_str()), c.ok);
    EXPECT_EQ(disk.getCurDir(), c.curDir);
    EXPECT_EQ(disk.getDisk(), 2);
  }
}

TEST_F(PosixDiskTest, HostPathMatchesHostAndDosNames) {
  struct Case {
    const char* path;
    std::string host;  // empty: no such file
  } cases[] = {
      {"MUSICC~1\\01INTR~1.MP3", tmp_.file("Music Collection/01 Intro.mp3")},
      {"music collection/01 INTRO.MP3",
       tmp_.file("Music Collection/01 Intro.mp3")},
      {"Docs\\README.TXT", tmp_.file("Docs/readme.txt")},
      {"Docs\\twin.txt", tmp_.file("Docs/twin.txt")},    // exact name first
      {"Docs\\TWIN.TXT", tmp_.file("Docs/Twin.txt")},    // then the first twin
      {"Docs\\twin~1.txt", tmp_.file("Docs/twin.txt")},  // the second's alias
      {".", tmp_.path()},
      {"Docs\\readme.txt\\x", ""},  // a file has no levels below it
      {"Docs\\gone.txt", ""},
  };
  PosixDisk& disk = disk_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string host;
    EXPECT_EQ(disk.hostPath(c.path, &host), !c.host.empty());
    if (!c.host.empty()) {
      EXPECT_EQ(host, c.host);
    }
  }
}

// A directory listed once and changed since (as /tmp always is) is not
// listed again at every path through it, yet each path finds what the
// directory holds now, and the current directory has the name a new
// listing gives it.
TEST(PosixDiskPaths, APathThroughAChangedDirectoryFindsWhatItHoldsNow) {
  ScopedTempDir tmp;
  ASSERT_EQ(mkdir(tmp.file("q x").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.file("q x/in").c_str(), 0755), 0);
  PosixDisk disk(tmp.file("q x/in"));
  const std::string start = disk.getCurDir();
  const std::string tmpDos = start.substr(0, start.size() - 8);
  ASSERT_EQ(start, tmpDos + "\\QX~1\\in");
  const auto hostOf = [&disk](const std::string& path) {
    std::string host;
    return disk.hostPath(path.c_str(), &host) ? host : "(none)";
  };
  makeFile(tmp.file("other"));
  EXPECT_EQ(hostOf("\\" + start), tmp.file("q x/in"));
  EXPECT_EQ(hostOf("\\" + tmpDos + "\\t.$"), "(none)");
  EXPECT_EQ(disk.getCurDir(), start);
  // Names that only a new listing places: a host name that spells the
  // alias takes it, and a name in another case is that entry.
  ASSERT_EQ(mkdir(tmp.file("Qx~1").c_str(), 0755), 0);
  makeFile(tmp.file("T.$"));
  EXPECT_EQ(disk.getCurDir(), tmpDos + "\\QX~2\\in");
  EXPECT_EQ(hostOf("\\" + tmpDos + "\\QX~1"), tmp.file("Qx~1"));
  EXPECT_EQ(hostOf("\\" + tmpDos + "\\t.$"), tmp.file("T.$"));
  EXPECT_EQ(hostOf("\\" + tmpDos + "\\qx~2\\."), tmp.file("q x"));
}

// A level of the current directory told by its own name before its
// directory was ever listed keeps that name when the directory is listed,
// as a name handed out from a listing does.
TEST(PosixDiskPaths, ALevelNamedBeforeItsDirectoryIsListedKeepsItsName) {
  ScopedTempDir tmp;
  ASSERT_EQ(mkdir(tmp.file("pq").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.file("pq/in").c_str(), 0755), 0);
  PosixDisk disk(tmp.file("pq/in"));
  const std::string start = disk.getCurDir();
  const std::string tmpDos = start.substr(0, start.size() - 6);
  ASSERT_EQ(start, tmpDos + "\\pq\\in");
  EXPECT_EQ(disk.getCurDir(), start);
  // A twin that sorts first, which a first listing would give "PQ".
  ASSERT_EQ(mkdir(tmp.file("PQ").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.file("PQ/in").c_str(), 0755), 0);
  ASSERT_TRUE(disk.changeDir(("\\" + tmpDos + "\\PQ\\in").c_str()));
  EXPECT_EQ(disk.getCurDir(), tmpDos + "\\PQ~1\\in");
  ASSERT_TRUE(disk.changeDir(("\\" + start).c_str()));
  EXPECT_EQ(listAll(disk, ("\\" + tmpDos).c_str()),
            (std::vector<std::string>{".", "..", "PQ~1", "pq"}));
  EXPECT_EQ(disk.getCurDir(), start);
  PosixDisk fresh(tmp.file("pq/in"));
  EXPECT_EQ(listAll(fresh, ("\\" + tmpDos).c_str()),
            (std::vector<std::string>{".", "..", "PQ", "PQ~1"}));
}

TEST(PosixDiskListing, DotsFirstThenHostOrderAsDosNames) {
  ScopedTempDir tmp;
  for (const char* name : {"b", "A", ".hidden", "02 two.mp3", "01 One.mp3"}) {
    makeFile(tmp.file(name));
  }
  ASSERT_EQ(mkdir(tmp.file("Sub Folder").c_str(), 0755), 0);
  PosixDisk disk(tmp.path());
  EXPECT_EQ(listAll(disk, "."),
            (std::vector<std::string>{".", "..", "HIDDEN~1", "01ONE~1.MP3",
                                      "02TWO~1.MP3", "A", "b", "SUBFOL~1"}));
  EXPECT_EQ(listAll(disk, "SUBFOL~1"), (std::vector<std::string>{".", ".."}));
  // The root has no "." or "..".
  std::vector<std::string> root = listAll(disk, "C:\\");
  ASSERT_FALSE(root.empty());
  EXPECT_NE(root[0], ".");
  EXPECT_EQ(disk.openDir("b"), nullptr);
}

TEST(PosixDiskListing, NewEntriesShowAtOnce) {
  ScopedTempDir tmp;
  PosixDisk disk(tmp.path());
  makeFile(tmp.file("one"));
  EXPECT_EQ(listAll(disk, ".").size(), 3u);
  // Made by another program straight after the listing above.
  makeFile(tmp.file("two"));
  EXPECT_EQ(listAll(disk, "."),
            (std::vector<std::string>{".", "..", "one", "two"}));
}

TEST(PosixDiskListing, NamesStayWithTheirEntriesWhileTheProgramRuns) {
  ScopedTempDir tmp;
  makeFile(tmp.file("Long Name 5.mp3"));
  PosixDisk disk(tmp.path());
  EXPECT_EQ(listAll(disk, "."),
            (std::vector<std::string>{".", "..", "LONGNA~1.MP3"}));
  makeFile(tmp.file("Long Name 1.mp3"));  // sorts first
  EXPECT_EQ(
      listAll(disk, "."),
      (std::vector<std::string>{".", "..", "LONGNA~2.MP3", "LONGNA~1.MP3"}));
  std::string host;
  ASSERT_TRUE(disk.hostPath("longna~1.mp3", &host));
  EXPECT_EQ(host, tmp.file("Long Name 5.mp3"));
  // A fresh start numbers them in host order.
  PosixDisk fresh(tmp.path());
  EXPECT_EQ(
      listAll(fresh, "."),
      (std::vector<std::string>{".", "..", "LONGNA~1.MP3", "LONGNA~2.MP3"}));
}

// A directory listed ahead (on a helper, while another is searched) is
// searched as it is when the search comes, and the listing ahead leaves the
// last error as it was.
TEST_F(PosixDiskTest, ADirectoryListedAheadIsSearchedAsItIsThen) {
  EXPECT_FALSE(disk_.changeDir("nowhere"));
  const PlatformError why = disk_.lastError();
  disk_.listAhead("MUSICC~1");
  disk_.listAhead("nowhere");
  EXPECT_EQ(disk_.lastError(), why);
  makeFile(tmp_.file("Music Collection/zz new.mp3"), "1234");
  ASSERT_TRUE(disk_.changeDir("MUSICC~1"));
  FindBlock block;
  std::vector<std::string> found;
  for (int rc = disk_.findFirst("*.MP3", &block); rc == 0;
       rc = disk_.findNext(&block)) {
    found.push_back(block.ff_name);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"01INTR~1.MP3", "ZZNEW~1.MP3"}));
}

TEST(PosixDiskSearch, FindsOrdinaryFilesOnly) {
  ScopedTempDir tmp;
  makeFile(tmp.file("a.mp3"), "abc");
  makeFile(tmp.file("Upper.MP3"), "1234");
  makeFile(tmp.file("real.dat"), "12345");
  makeFile(tmp.file(".hidden.mp3"), "x");
  makeFile(tmp.file("notes.txt"), "x");
  ASSERT_EQ(mkdir(tmp.file("X.MP3").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(tmp.file("Y.MP3").c_str(), 0644), 0);
  ASSERT_EQ(symlink("real.dat", tmp.file("link.mp3").c_str()), 0);
  ASSERT_EQ(symlink("gone.dat", tmp.file("broken.mp3").c_str()), 0);
  int big = ::open(tmp.file("Big File.mp3").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(big, 0);
  ASSERT_EQ(ftruncate(big, off_t{3} << 30), 0);  // sparse, 3 GiB
  ::close(big);

  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, tmp.file("Y.MP3").c_str(), IN_OPEN), 0);

  PosixDisk disk(tmp.path());
  std::vector<std::pair<std::string, int32_t>> found;
  FindBlock block;
  std::vector<std::string> hostNames;
  for (int done = disk.findFirst("*.MP3", &block); done == 0;
       done = disk.findNext(&block)) {
    found.emplace_back(block.ff_name, block.ff_fsize);
    std::string host;
    EXPECT_TRUE(disk.foundHostName(block, &host));
    hostNames.push_back(host);
  }
  EXPECT_EQ(found, (std::vector<std::pair<std::string, int32_t>>{
                       {"a.mp3", 3},
                       {"BIGFIL~1.MP3", INT32_MAX},
                       {"link.mp3", 5},
                       {"Upper.MP3", 4}}));
  // The names behind the aliases, from the search itself.
  EXPECT_EQ(hostNames, (std::vector<std::string>{"a.mp3", "Big File.mp3",
                                                 "link.mp3", "Upper.MP3"}));
  EXPECT_NE(disk.findNext(&block), 0);  // stays exhausted
  std::string host = "kept";
  EXPECT_FALSE(disk.foundHostName(block, &host));
  EXPECT_EQ(host, "kept");

  FindBlock none;
  EXPECT_NE(disk.findFirst("*.wav", &none), 0);
  FindBlock single;
  ASSERT_EQ(disk.findFirst("u?per.*", &single), 0);
  EXPECT_STREQ(single.ff_name, "Upper.MP3");

  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
  ::close(watch);
  // Opening it by name refuses it rather than waiting for a writer.
  EXPECT_EQ(disk.open("Y.MP3", OpenMode::kRead), nullptr);
}

TEST(PosixDiskFiles, CreatingReusesAnExistingNameWithoutRegardToCase) {
  ScopedTempDir tmp;
  makeFile(tmp.file("Song Name.MP3"), "old");
  makeFile(tmp.file("temp.qvx"), "old");
  PosixDisk disk(tmp.path());
  struct Case {
    const char* dosName;
    const char* hostName;  // the file that gets the bytes
  } cases[] = {
      {"TEMP.QVX", "temp.qvx"},
      {"songna~1.mp3", "Song Name.MP3"},
      {"song name.mp3", "Song Name.MP3"},
      {"New File.txt", "New File.txt"},  // new: the name as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    std::unique_ptr<File> file = disk.open(c.dosName, OpenMode::kWrite);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->write("new", 3), 3u);
    EXPECT_TRUE(file->close());
    EXPECT_EQ(readFile(tmp.file(c.hostName)), "new");
  }
  EXPECT_EQ(listAll(disk, ".").size(), 2u + 3u);

  EXPECT_TRUE(disk.rename("new file.TXT", "Other.txt"));
  EXPECT_EQ(readFile(tmp.file("Other.txt")), "new");
  EXPECT_TRUE(disk.rename("other.txt", "TEMP.QVX"));  // replaces temp.qvx
  EXPECT_TRUE(disk.remove("Temp.Qvx"));
  EXPECT_FALSE(disk.remove("temp.qvx"));
  EXPECT_EQ(disk.lastError(), PlatformError::kNotFound);
  EXPECT_EQ(listAll(disk, "."),
            (std::vector<std::string>{".", "..", "SONGNA~1.MP3"}));
  EXPECT_EQ(disk.open("nowhere\\x.txt", OpenMode::kWrite), nullptr);
  EXPECT_EQ(disk.open("missing.txt", OpenMode::kRead), nullptr);
  EXPECT_EQ(disk.open(".", OpenMode::kWrite), nullptr);
}

TEST(PosixDiskFiles, AnOpenFileIsAtItsNameUntilAnotherTakesTheName) {
  ScopedTempDir tmp;
  PosixDisk disk(tmp.path());
  std::unique_ptr<File> part = disk.open("temp.$$$", OpenMode::kCreateNew);
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(disk.isFileAt(part.get(), "TEMP.$$$"));
  EXPECT_FALSE(disk.isFileAt(part.get(), "missing.txt"));
  // Another program removes it and makes a file of its own of that name.
  ASSERT_EQ(unlink(tmp.file("temp.$$$").c_str()), 0);
  makeFile(tmp.file("temp.$$$"), "another's");
  EXPECT_FALSE(disk.isFileAt(part.get(), "temp.$$$"));
  ASSERT_EQ(unlink(tmp.file("temp.$$$").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere", tmp.file("temp.$$$").c_str()), 0);
  EXPECT_FALSE(disk.isFileAt(part.get(), "temp.$$$"));
}

// The search opens what it finds; open() must still give the file its path
// names at the time of the open.
TEST(PosixDiskSearch, OpeningAFoundFileGivesTheFileOfThatPathNow) {
  ScopedTempDir tmp;
  ASSERT_EQ(mkdir(tmp.file("one").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.file("two").c_str(), 0755), 0);
  makeFile(tmp.file("one/a.mp3"), "in one");
  makeFile(tmp.file("two/a.mp3"), "in two");
  PosixDisk disk(tmp.path());
  auto contents = [&disk](const char* path, OpenMode mode = OpenMode::kRead) {
    std::unique_ptr<File> file = disk.open(path, mode);
    if (!file) return std::string("(cannot open)");
    char buf[16] = {};
    size_t n = file->read(buf, sizeof buf);
    return std::string(buf, n);
  };
  ASSERT_TRUE(disk.changeDir("one"));
  FindBlock block;
  ASSERT_EQ(disk.findFirst("*.MP3", &block), 0);
  EXPECT_EQ(contents(block.ff_name), "in one");
  EXPECT_EQ(contents(block.ff_name), "in one");  // and again, once taken
  std::string host;
  ASSERT_TRUE(disk.hostPath(block.ff_name, &host));
  EXPECT_EQ(host, tmp.file("one/a.mp3"));

  FindBlock other;
  ASSERT_EQ(disk.findFirst("*.MP3", &other), 0);
  ASSERT_TRUE(disk.changeDir("..\\two"));
  EXPECT_EQ(contents(other.ff_name), "in two");
  ASSERT_TRUE(disk.hostPath(other.ff_name, &host));
  EXPECT_EQ(host, tmp.file("two/a.mp3"));

  // Opened for writing, it is the file on the disk, not the one held.
  ASSERT_EQ(disk.findFirst("*.MP3", &other), 0);
  std::unique_ptr<File> out = disk.open(other.ff_name, OpenMode::kWrite);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->write("new", 3), 3u);
  EXPECT_TRUE(out->close());
  EXPECT_EQ(readFile(tmp.file("two/a.mp3")), "new");
  EXPECT_NE(disk.findNext(&other), 0);
  EXPECT_EQ(contents("a.mp3"), "new");
}

// A link to a kernel view renamed over a song after the directory was read:
// the search, which opens what was listed as a regular file, must not follow
// it, whether the search opens the file itself (a small directory) or a
// worker reads it ahead (a large one). Found, it is a link like any other,
// and open() refuses the pseudo file behind it.
TEST(PosixDiskSearch, ALinkSwappedInAfterTheListingIsNotFollowed) {
  struct Case {
    int numFiles;
  } cases[] = {{2}, {300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numFiles);
    ScopedTempDir tmp;
    char last[16];
    for (int i = 0; i < c.numFiles; ++i) {
      std::snprintf(last, sizeof last, "s%03d.mp3", i);
      writeFile(tmp.file(last), "song bytes");
    }
    PosixDisk disk(tmp.path());
    FindBlock block;
    ASSERT_EQ(disk.findFirst("*.mp3", &block), 0);
    ASSERT_EQ(symlink("/proc/self/environ", tmp.file("swap").c_str()), 0);
    ASSERT_EQ(rename(tmp.file("swap").c_str(), tmp.file(last).c_str()), 0);
    while (block.ff_name != std::string(last)) {
      ASSERT_EQ(disk.findNext(&block), 0);
    }
    std::unique_ptr<File> file = disk.open(block.ff_name, OpenMode::kRead);
    EXPECT_EQ(file, nullptr) << "a kernel view was opened";
  }
}

}  // namespace
