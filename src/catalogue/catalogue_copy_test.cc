/*
 * Exercises copyCatalogue on real files and looks at what is left in the directory as well as at
 * the status returned. The fixture gives each test an empty temporary directory with a disk rooted
 * in it. Files are planted and inspected through host paths, while the copy itself goes by bare
 * DOS names through that disk.
 */
#include "catalogue/catalogue_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"
#include "support/records.h"

namespace {

class CatalogueCopyTest : public ::testing::Test {
 protected:
  CatalogueCopyTest() : disk_(dir_.path()), use_(&disk_) {}

  size_t numFiles() const {
    // Subdirectories do not count, but a link to a regular file does, since is_regular_file
    // follows links.
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      n += entry.is_regular_file();
    return n;
  }

  // The order matters: disk_ takes its path from dir_ and use_ points to disk_, and destruction
  // runs the other way.
  ScopedTempDir dir_;
  PosixDisk disk_;
  ScopedDisk use_;
};

}  // namespace

TEST_F(CatalogueCopyTest, CopiesEveryByteAndReplacesAnOlderCopy) {
  writeFile(dir_.file("temp.qvx"), everyByteCatalogue(60));
  writeFile(dir_.file("SONGS.QVX"),
            "an older, longer copy of another catalogue");
  EXPECT_EQ(copyCatalogue("temp.qvx", "SONGS.QVX"), CopyStatus::kNone);
  EXPECT_EQ(readFile(dir_.file("SONGS.QVX")), everyByteCatalogue(60));
  EXPECT_EQ(readFile(dir_.file("temp.qvx")), everyByteCatalogue(60));
  EXPECT_EQ(numFiles(), 2u);  // no part file left behind
}

TEST_F(CatalogueCopyTest, MissingSourceCreatesNothing) {
  EXPECT_EQ(copyCatalogue("temp.qvx", "SONGS.QVX"), CopyStatus::kNoSource);
  EXPECT_EQ(numFiles(), 0u);
}

// The failure comes when the part file is created, before any rename. Its error is one of neither
// space nor access, so the status falls to kOther.
TEST_F(CatalogueCopyTest, AnUnwritableTargetLeavesNoPartFile) {
  writeFile(dir_.file("temp.qvx"), everyByteCatalogue(60));
  // A directory that does not exist: the part file cannot be created.
  EXPECT_EQ(copyCatalogue("temp.qvx", "NOWHERE\\SONGS.QVX"),
            CopyStatus::kOther);
  // The one file is the source.
  EXPECT_EQ(numFiles(), 1u);
}

// A part file planted as a link to another file, or left by an interrupted
// copy: removed first, never written through; the target stays as it was.
TEST_F(CatalogueCopyTest, PlantedOrStalePartFileIsReplacedNotFollowed) {
  writeFile(dir_.file("temp.qvx"), everyByteCatalogue(60));
  writeFile(dir_.file("VICTIM.TXT"), "someone else's file");
  struct Case {
    const char* what;
    bool link;
  } cases[] = {{"a link", true}, {"a stale part file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the copy made by the previous case, so that each case starts without a target.
    std::filesystem::remove(dir_.file("SAVED.QVX"));
    if (c.link) {
      std::filesystem::create_symlink(dir_.file("VICTIM.TXT"),
                                      dir_.file("SAVED.$$$"));
    } else {
      writeFile(dir_.file("SAVED.$$$"), "half of an earlier copy");
    }
    EXPECT_EQ(copyCatalogue("temp.qvx", "SAVED.QVX"), CopyStatus::kNone);
    EXPECT_EQ(readFile(dir_.file("VICTIM.TXT")), "someone else's file");
    EXPECT_EQ(readFile(dir_.file("SAVED.QVX")), everyByteCatalogue(60));
    // Had the bytes gone through the link, the rename would have moved the link itself to this
    // name.
    EXPECT_FALSE(std::filesystem::is_symlink(dir_.file("SAVED.QVX")));
    // symlink_status looks at the link rather than at its target, so a leftover link is seen even
    // if it points nowhere.
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(dir_.file("SAVED.$$$"))));
  }
}
