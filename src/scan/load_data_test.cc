#include "scan/load_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/forwarding_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "scan/build_catalogue.h"
#include "support/files.h"

namespace {

const std::string kBanner =
    "*******************************************************************"
    "************\n"
    "*                        Quavrix                                 "
    "version 0.09 *\n"
    "*******************************************************************"
    "************\n\n";
const std::string kPressKey = "\nPress any key to continue...\n";

std::string song(char fill) {
  return std::string("\xFF\xFB\x90\x44", 4) + std::string(300, fill);
}

// A start directory with music\ holding A.MP3, B.MP3 and C.MP3, and the
// subdirectory ONE holding D.MP3; the disk and console are installed, and the
// current directory is the start directory.
class LoadDataTest : public testing::Test {
 protected:
  LoadDataTest() : useDisk_(&disk_), useConsole_(&console_) {
    mkdir(home_.file("music").c_str(), 0755);
    mkdir(home_.file("music/ONE").c_str(), 0755);
    for (const char* name : {"A.MP3", "B.MP3", "C.MP3"}) {
      writeFile(home_.file("music/") + name, song(name[0]));
    }
    writeFile(home_.file("music/ONE/D.MP3"), song('D'));
    homeDir_ = dosPath(home_.path());
    baseDir_ = dosPath(home_.file("music"));
    EXPECT_TRUE(disk_.changeDir(baseDir_.c_str()));
    baseCurDir_ = disk_.getCurDir();
    EXPECT_TRUE(disk_.changeDir(homeDir_.c_str()));
  }

  void setSubs(std::vector<std::string> names) {
    numSubs_ = static_cast<int16_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      std::strcpy(subs_[i], names[i].c_str());
    }
  }
  void run(int16_t mode, std::vector<int16_t> picks = {}) {
    loadData(homeDir_.c_str(), mode, numSubs_, baseDir_.c_str(), subs_,
             static_cast<int16_t>(picks.size()), picks.data());
  }
  // Searches the base and every subdirectory, as the menu's run does or as
  // the command line's build (whose catalogue holds the fixture's 4 songs).
  void runAll(bool menu) {
    if (menu) {
      run(1);
      return;
    }
    BuildResult result;
    buildCatalogue("built.qvx", "built.$$$", 1, numSubs_, baseDir_.c_str(),
                   subs_, &result);
    EXPECT_EQ(result.numRecords, 4);
  }
  // The records' (name, directory number) pairs, in file order.
  std::vector<std::pair<std::string, int>> records() {
    std::string raw = readFile(home_.file("temp.qvx"));
    std::unique_ptr<File> file = disk_.open(
        cataloguePath(homeDir_.c_str(), "temp.qvx").c_str(), OpenMode::kRead);
    std::vector<std::pair<std::string, int>> out;
    if (!file) return out;
    CatalogueHeader header;
    EXPECT_TRUE(readCatalogueHeader(file.get(), &header));
    EXPECT_EQ((raw.size() - header.first) % kRecordSize, 0u);
    for (size_t pos = header.first; pos + kRecordSize <= raw.size();
         pos += kRecordSize) {
      MusicRecord r;
      decodeRecord(reinterpret_cast<const uint8_t*>(raw.data()) + pos, &r);
      out.push_back({r.fileName, r.subDir});
    }
    return out;
  }
  std::string lastScreen() { return console_.screens().back(); }

  ScopedTempDir home_;
  PosixDisk real_;
  FaultDisk disk_{&real_};    // names that cannot be opened, a full catalogue
  FakeConsole console_{"k"};  // one key for a run that asks for one
  ScopedDisk useDisk_;
  ScopedConsole useConsole_;
  std::string homeDir_, baseDir_;
  std::string baseCurDir_;  // getCurDir() inside music
  char subs_[kMaxSubs][kSubNameSize] = {};
  int16_t numSubs_ = 0;
};

using Records = std::multiset<std::pair<std::string, int>>;

Records asSet(const std::vector<std::pair<std::string, int>>& records) {
  return Records(records.begin(), records.end());
}

TEST_F(LoadDataTest, FileThatCannotBeOpenedGetsNoRecordAndNoCount) {
  setSubs({"ONE"});
  disk_.unopenable = {"B.MP3"};
  disk_.error = PlatformError::kNoAccess;
  run(1);
  EXPECT_EQ(asSet(records()),
            (Records{{"A.MP3", 0}, {"C.MP3", 0}, {"D.MP3", 1}}));
  // The counts are those of the records; the file is named when the run
  // ends, and the words wait for a key.
  EXPECT_EQ(lastScreen(), kBanner + "Number of files processed in " + baseDir_ +
                              ": 2\nFound 1 files in ONE\n\n\tCould not read "
                              "1 file in " +
                              baseDir_ + " (B.MP3): permission denied.\n" +
                              kPressKey);
  EXPECT_EQ(console_.pending(), "");
}

// The reason given is the failed read's own, not what the disk last said:
// the file was opened, so the disk has no failure to tell of.
TEST_F(LoadDataTest, FileThatCannotBeReadIsSaidWithTheReadsReason) {
  disk_.reading.readRoom = 0;
  disk_.reading.error = PlatformError::kNoMemory;
  run(2);
  EXPECT_NE(lastScreen().find("\tCould not read 3 files in " + baseDir_ +
                              " (A.MP3, B.MP3, C.MP3): out of memory.\n"),
            std::string::npos)
      << lastScreen();
}

TEST_F(LoadDataTest, SubdirectoryThatCannotBeEnteredIsNotReplaced) {
  // Were GONE searched wherever the run stood, the base directory's files
  // would come again under GONE's number.
  setSubs({"GONE", "ONE"});
  run(1);
  EXPECT_EQ(asSet(records()),
            (Records{{"A.MP3", 0}, {"B.MP3", 0}, {"C.MP3", 0}, {"D.MP3", 2}}));
  EXPECT_EQ(lastScreen(),
            kBanner + "Number of files processed in " + baseDir_ +
                ": 3\tCannot enter GONE (it is not there any more): it "
                "was not searched\n"
                "\nFound 0 files in GONE\n"
                "\nFound 1 files in ONE\n"
                // and named with the others at the end of the run
                "\n\tCould not list the files in GONE: it is not there any "
                "more.\n" +
                kPressKey);
  EXPECT_EQ(console_.pending(), "");
  EXPECT_EQ(disk_.getCurDir(), baseCurDir_);
}

TEST_F(LoadDataTest, BaseDirectoryThatCannotBeEnteredSearchesNothing) {
  // The start directory has a ONE of its own, with a song, that must not be
  // taken for music\ONE.
  mkdir(home_.file("ONE").c_str(), 0755);
  writeFile(home_.file("ONE/E.MP3"), song('E'));
  baseDir_ = dosPath(home_.file("gone"));
  setSubs({"ONE"});
  run(1);
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(lastScreen(), kBanner + "Number of files processed in " + baseDir_ +
                              ": 0\n\tCannot enter " + baseDir_ +
                              " (it is not there any more): nothing was "
                              "searched\n" +
                              kPressKey);
}

TEST_F(LoadDataTest, CatalogueThatCannotBeCreatedIsSaidSoWithoutCounts) {
  // The new catalogue cannot be made: nothing is searched.
  const std::string catalogue = cataloguePath(homeDir_.c_str(), "temp.qvx");
  disk_.unopenable = {cataloguePath(homeDir_.c_str(), "temp.$$$")};
  disk_.error = PlatformError::kReadOnly;
  setSubs({"ONE"});
  run(1);
  EXPECT_EQ(lastScreen(), kBanner + "\tThe catalogue " + catalogue +
                              " cannot be written: the disk is read-only.\n"
                              "\tThe catalogue is as it was before this "
                              "run.\n" +
                              kPressKey);
  EXPECT_EQ(console_.pending(), "");
  for (const auto& [path, mode] : disk_.opens) {
    EXPECT_EQ(path.find(".MP3"), std::string::npos) << path;
  }
}

TEST_F(LoadDataTest, CatalogueThatCannotBeReplacedIsKeptAndSaidSo) {
  // A directory where the catalogue should be: the new one, written whole,
  // cannot take its place.
  mkdir(home_.file("temp.qvx").c_str(), 0755);
  setSubs({"ONE"});
  run(1);
  EXPECT_EQ(lastScreen(), kBanner + "\tThe catalogue " +
                              cataloguePath(homeDir_.c_str(), "temp.qvx") +
                              " cannot be written: it is not a regular "
                              "file.\n\tThe catalogue is as it was before "
                              "this run.\n" +
                              kPressKey);
  EXPECT_EQ(console_.pending(), "");
  struct stat st;
  EXPECT_NE(lstat(home_.file("temp.$$$").c_str(), &st), 0) << "part left";
}

// A second Quavrix started in the same directory while this run goes on
// removes this run's part file and writes its own under the name.
TEST_F(LoadDataTest, APartFileThatAnotherRunTookIsNeitherRenamedNorRemoved) {
  class RivalRun : public ForwardingDisk {
   public:
    RivalRun(Disk* disk, std::string part)
        : ForwardingDisk(disk), part_(std::move(part)) {}
    bool isFileAt(File* file, const char* path) override {
      unlink(part_.c_str());
      writeFile(part_, "another run's");
      return ForwardingDisk::isFileAt(file, path);
    }

   private:
    std::string part_;
  } rival(&real_, home_.file("temp.$$$"));
  ScopedDisk useRival(&rival);
  writeFile(home_.file("temp.qvx"), "the catalogue before");
  setSubs({"ONE"});
  run(1);
  EXPECT_EQ(lastScreen(), kBanner +
                              "\tAnother run began writing the catalogue " +
                              cataloguePath(homeDir_.c_str(), "temp.qvx") +
                              " meanwhile: this run's catalogue was not "
                              "kept.\n" +
                              kPressKey);
  EXPECT_EQ(readFile(home_.file("temp.qvx")), "the catalogue before");
  EXPECT_EQ(readFile(home_.file("temp.$$$")), "another run's");
}

TEST_F(LoadDataTest, CatalogueWriteFailureIsSaidSoWithoutCounts) {
  struct Case {
    const char* name;
    long room;  // bytes the catalogue takes; -1 for all
    bool failClose;
    size_t numOpened;  // songs opened before the run stopped
  } cases[] = {
      {"full after one record", 200, false, 2},
      {"flush fails at close", -1, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disk_.writing.writeRoom = c.room;
    disk_.writing.failClose = c.failClose;
    disk_.writing.error = PlatformError::kNoSpace;
    disk_.opens.clear();
    FakeConsole console("k");
    ScopedConsole useConsole(&console);
    setSubs({"ONE"});
    run(1);
    const std::string screen = console.screens().back();
    EXPECT_EQ(screen, kBanner + "\tWriting the catalogue " +
                          cataloguePath(homeDir_.c_str(), "temp.qvx") +
                          " failed: the disk is full.\n"
                          "\tThe catalogue is as it was before this run.\n" +
                          kPressKey);
    EXPECT_EQ(console.pending(), "");
    size_t numSongs = 0;
    for (const auto& [path, mode] : disk_.opens) {
      numSongs += path.find(".MP3") != std::string::npos;
    }
    EXPECT_EQ(numSongs, c.numOpened);
  }
}

TEST_F(LoadDataTest, SongsAreOnlyEverOpenedForReading) {
  struct stat before;
  ASSERT_EQ(stat(home_.file("music/A.MP3").c_str(), &before), 0);
  setSubs({"ONE"});
  run(1);
  ASSERT_EQ(records().size(), 4u);
  size_t numSongs = 0;
  for (const auto& [path, mode] : disk_.opens) {
    if (path.find(".MP3") == std::string::npos) continue;
    ++numSongs;
    EXPECT_EQ(mode, OpenMode::kRead) << path;
  }
  EXPECT_EQ(numSongs, 4u);
  struct stat after;
  ASSERT_EQ(stat(home_.file("music/A.MP3").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(readFile(home_.file("music/A.MP3")), song('A'));
}

// Both runs tell the disk, once in the base directory, which subdirectories
// they will search and in what order, so that a cold disk reads them ahead.
TEST_F(LoadDataTest, TheDirectoriesToComeAreAnnouncedFromTheBase) {
  class Announced : public ForwardingDisk {
   public:
    using ForwardingDisk::ForwardingDisk;
    void willSearch(const std::vector<std::string>& dirs,
                    const char* pattern) override {
      calls.push_back({getCurDir(), dirs, pattern});
    }
    struct Call {
      std::string curDir;
      std::vector<std::string> dirs;
      std::string pattern;
    };
    std::vector<Call> calls;
  } announced(&real_);
  ScopedDisk useAnnounced(&announced);
  mkdir(home_.file("music/TWO").c_str(), 0755);
  setSubs({"ONE", "TWO"});
  const std::vector<std::string> both{"ONE", "TWO"};
  for (const bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "menu run" : "command-line build");
    announced.calls.clear();
    ASSERT_TRUE(announced.changeDir(homeDir_.c_str()));
    runAll(menu);
    ASSERT_EQ(announced.calls.size(), 1u);
    EXPECT_EQ(announced.calls[0].curDir, baseCurDir_);
    EXPECT_EQ(announced.calls[0].dirs, both);
    EXPECT_EQ(announced.calls[0].pattern, "*.mp3");
  }
}

// Both runs ask the disk to list each directory ahead once, from the base,
// while the two before it are searched: the first two before any search.
TEST_F(LoadDataTest, EachDirectoryIsListedAheadTwoSearchesBefore) {
  class Listed : public ForwardingDisk {
   public:
    Listed(Disk* disk, std::string base)
        : ForwardingDisk(disk), base_(std::move(base)) {}
    void listAhead(const char* path) override {
      events.push_back(std::string("list ") + path +
                       (getCurDir() == base_ ? "" : " away from the base"));
    }
    bool changeDir(const char* path) override {
      const bool changed = ForwardingDisk::changeDir(path);
      if (changed && getCurDir() != base_) {
        events.push_back(std::string("enter ") + path);
      }
      return changed;
    }
    std::vector<std::string> events;

   private:
    std::string base_;
  } listed(&real_, baseCurDir_);
  ScopedDisk useListed(&listed);
  for (const char* dir : {"music/TWO", "music/THREE", "music/FOUR"}) {
    mkdir(home_.file(dir).c_str(), 0755);
  }
  setSubs({"ONE", "TWO", "THREE", "FOUR"});
  const std::vector<std::string> want{"list ONE",    "list TWO",  "list THREE",
                                      "enter ONE",   "list FOUR", "enter TWO",
                                      "enter THREE", "enter FOUR"};
  const std::vector<std::string> picked{"list FOUR", "list ONE", "enter FOUR",
                                        "enter ONE"};
  for (const bool menu : {true, false}) {
    SCOPED_TRACE(menu ? "menu run" : "command-line build");
    ASSERT_TRUE(listed.changeDir(homeDir_.c_str()));
    listed.events.clear();
    runAll(menu);
    EXPECT_EQ(listed.events, want);
  }
  // The subdirectories picked, in the order of picking.
  ASSERT_TRUE(listed.changeDir(homeDir_.c_str()));
  listed.events.clear();
  run(4, {4, 1});
  EXPECT_EQ(listed.events, picked);
}

TEST_F(LoadDataTest, LeavesTheBaseDirectoryCurrent) {
  for (int16_t mode : {1, 2, 3, 4, 6, -1}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(disk_.changeDir(homeDir_.c_str()));
    setSubs({"ONE"});
    run(mode, {1, 0});
    EXPECT_EQ(disk_.getCurDir(), baseCurDir_);
  }
}

TEST_F(LoadDataTest, StopsAddingAtTheRecordLimit) {
  // 32,760 songs in music\, ten in ONE, one in TWO: the run takes seven of
  // ONE's, says so, and leaves TWO alone.
  for (int i = 0; i < 32760 - 3; ++i) {
    writeFile(home_.file("music/") + std::to_string(i) + ".MP3", "");
  }
  for (int i = 0; i < 9; ++i) {
    writeFile(home_.file("music/ONE/") + std::to_string(i) + ".MP3", "");
  }
  mkdir(home_.file("music/TWO").c_str(), 0755);
  writeFile(home_.file("music/TWO/F.MP3"), song('F'));
  setSubs({"ONE", "TWO"});
  run(1);
  std::vector<std::pair<std::string, int>> got = records();
  ASSERT_EQ(got.size(), static_cast<size_t>(kMaxRecords));
  int numOne = 0;
  for (const auto& r : got) {
    EXPECT_NE(r.second, 2);
    numOne += r.second == 1;
  }
  EXPECT_EQ(numOne, 7);
  EXPECT_EQ(lastScreen(), kBanner + "Number of files processed in " + baseDir_ +
                              ": 32760\nFound 7 files in ONE\n"
                              "\n\tThe catalogue is full at 32767 songs: no "
                              "further files were added.\n" +
                              kPressKey);
}

TEST_F(LoadDataTest, LongFileWithoutSyncIsSearchedToItsEnd) {
  // 100 MB of zeros (a sparse file): every byte is a step, and the file is
  // never held in memory whole.
  const off_t size = 100 << 20;
  { std::ofstream out(home_.file("music/ONE/BIG.MP3"), std::ios::binary); }
  ASSERT_EQ(truncate(home_.file("music/ONE/BIG.MP3").c_str(), size), 0);
  struct rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  setSubs({"ONE"});
  run(3);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024);  // KiB

  std::string raw = readFile(home_.file("temp.qvx"));
  const size_t firstRecord = 2 + baseDir_.size() + 1 + 4;
  ASSERT_EQ(raw.size(), firstRecord + 2 * kRecordSize);
  bool seen = false;
  for (size_t pos = firstRecord; pos < raw.size(); pos += kRecordSize) {
    const auto* rec = reinterpret_cast<const uint8_t*>(raw.data()) + pos;
    if (std::strcmp(reinterpret_cast<const char*>(rec), "BIG.MP3") != 0) {
      continue;
    }
    seen = true;
    EXPECT_EQ(getLe32(rec + kSizeOffset), static_cast<uint32_t>(size));
    EXPECT_EQ(getLe32(rec + kFrameOffset), static_cast<uint32_t>(size) + 1);
    EXPECT_EQ(rec[kFrameOffset + 4], 0xFF);
    EXPECT_EQ(rec[kFrameOffset + 5], 0xFF);
    EXPECT_EQ(rec[kFrameOffset + 6], 0xFF);
  }
  EXPECT_TRUE(seen);
}

}  // namespace
