#include "scope/subdir_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/disk/posix_disk.h"
#include "platform/dos/dos_name.h"
#include "platform/platform.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

void makeDir(const std::string& path) {
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

void makeFile(const std::string& path) { writeFile(path, "x"); }

struct Table {
  char subs[kMaxSubs][kSubNameSize];
  Table() {
    for (auto& slot : subs) std::fill(std::begin(slot), std::end(slot), '#');
  }
  std::vector<std::string> names(int n) const {
    return std::vector<std::string>(subs, subs + n);
  }
};

class GetSubsTest : public testing::Test {
 protected:
  void SetUp() override { base_ = "C:\\" + disk_.getCurDir(); }

  ScopedTempDir tmp_;
  PosixDisk disk_{tmp_.path()};
  ScopedDisk useDisk_{&disk_};
  std::string base_;
};

}  // namespace

TEST_F(GetSubsTest, ListsSubdirectoriesInListingOrderAndNeverFiles) {
  makeDir(tmp_.file("b"));
  makeDir(tmp_.file("A"));
  makeDir(tmp_.file(".hid"));           // hidden on the host: still listed
  makeDir(tmp_.file("Long Name Dir"));  // listed by its 8.3 alias
  makeDir(tmp_.file("x.d"));            // a directory with an extension
  makeFile(tmp_.file("c.txt"));
  makeFile(tmp_.file(".hfile"));
  makeFile(tmp_.file("zz"));
  Table table;
  EXPECT_EQ(getSubs(base_.c_str(), table.subs), 5);
  EXPECT_EQ(table.names(5),
            (std::vector<std::string>{"HID~1", "A", "b", "LONGNA~1", "x.d"}));
  EXPECT_EQ("C:\\" + disk_.getCurDir(), base_);  // the base stays current
}

TEST_F(GetSubsTest, KeepsTheFirstHundred) {
  for (int i = 104; i >= 0; --i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%03d", i % 1000);
    makeDir(tmp_.file(name));
  }
  makeFile(tmp_.file("file"));
  Table table;
  ASSERT_EQ(getSubs(base_.c_str(), table.subs), 100);
  EXPECT_STREQ(table.subs[0], "d000");
  EXPECT_STREQ(table.subs[99], "d099");
  // Asked for, the rest of the listing is counted.
  Table again;
  SubsListing listing;
  ASSERT_EQ(getSubs(base_.c_str(), again.subs, &listing), 100);
  EXPECT_EQ(again.names(100), table.names(100));
  EXPECT_TRUE(listing.listed);
  EXPECT_EQ(listing.numFound, 105);
  EXPECT_EQ("C:\\" + disk_.getCurDir(), base_);
}

TEST_F(GetSubsTest, NothingToListGivesZero) {
  makeFile(tmp_.file("only.txt"));
  struct Case {
    const char* name;
    std::string baseDir;
    bool listed;  // a mode menu follows
  };
  const Case cases[] = {
      {"left with exit", "", false},
      {"no subdirectories", base_, true},
      {"cannot be listed", base_ + "\\nowhere", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    SubsListing listing;
    listing.numFound = 7;
    EXPECT_EQ(getSubs(c.baseDir.c_str(), table.subs, &listing), 0);
    EXPECT_EQ(table.subs[0][0], '#');  // nothing written
    EXPECT_EQ(listing.listed, c.listed);
    EXPECT_EQ(listing.numFound, 0);
  }
}

// At a root the listing has no "." and "..", so its first entries are real.
TEST_F(GetSubsTest, RootLosesNoSubdirectory) {
  std::vector<std::string> hostDirs;
  for (const auto& entry : std::filesystem::directory_iterator("/")) {
    hostDirs.push_back(entry.path().filename().string());
  }
  std::sort(hostDirs.begin(), hostDirs.end(), hostNameLess);
  std::vector<std::string> firstTwo;
  for (const std::string& name : hostDirs) {
    std::error_code ignored;
    if (std::filesystem::is_directory("/" + name, ignored) &&
        access(("/" + name).c_str(), X_OK) == 0 && isValidDosName(name)) {
      firstTwo.push_back(name);
    }
    if (firstTwo.size() == 2) break;
  }
  ASSERT_EQ(firstTwo.size(), 2u);
  ASSERT_TRUE(disk_.changeDir("C:\\"));
  Table table;
  ASSERT_GE(getSubs("C:\\", table.subs), 2);
  EXPECT_EQ(table.names(2), firstTwo);
  EXPECT_EQ(disk_.getCurDir(), "");
}

// Stuck in a subdirectory, the next names would be tried from inside it:
// here the file B would pass for a subdirectory, as A holds a directory B.
// A subdirectory that may not be entered is kept for the build run to name;
// a file never passes for one, whatever stops its entry.
TEST_F(GetSubsTest, KeepsASubdirectoryThatMayNotBeEntered) {
  makeDir(tmp_.file("A"));
  makeDir(tmp_.file("B"));
  makeDir(tmp_.file("C"));
  makeFile(tmp_.file("D"));
  FaultDisk faulty(&disk_);
  faulty.unenterable = {"B"};
  faulty.error = PlatformError::kNoAccess;
  ScopedDisk useFaulty(&faulty);
  Table table;
  EXPECT_EQ(getSubs(base_.c_str(), table.subs), 3);
  EXPECT_EQ(table.names(3), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ("C:\\" + disk_.getCurDir(), base_);
  // The same with the host's own mode 000, where it applies (not to root).
  if (geteuid() != 0) {
    ScopedDisk usePlain(&disk_);
    ASSERT_EQ(chmod(tmp_.file("C").c_str(), 0), 0);
    Table plain;
    EXPECT_EQ(getSubs(base_.c_str(), plain.subs), 3);
    chmod(tmp_.file("C").c_str(), 0755);
    EXPECT_EQ(plain.names(3), (std::vector<std::string>{"A", "B", "C"}));
  }
}

TEST_F(GetSubsTest, StopsWhenTheBaseCannotBeEnteredAgain) {
  makeDir(tmp_.file("A"));
  makeDir(tmp_.file("A/B"));
  makeFile(tmp_.file("B"));
  makeDir(tmp_.file("C"));
  FaultDisk faulty(&disk_);
  faulty.unenterable = {base_};
  ScopedDisk useFaulty(&faulty);
  Table table;
  EXPECT_EQ(getSubs(base_.c_str(), table.subs), 1);
  EXPECT_STREQ(table.subs[0], "A");
}
