/*
 * Runs openCatalogue against real files in a temporary directory. One test feeds it a table of
 * byte strings, good and bad, and compares the fault, the count and the position left behind. The
 * other gives it paths that cannot be opened and checks the platform error passed on. Both install
 * a disk rooted at the temporary directory, so the bare names given to openCatalogue resolve
 * there.
 */
#include "catalogue/catalogue_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(OpenCatalogue, TellsACatalogueFromOtherFiles) {
  const std::string record(kRecordSize, 'r');
  struct Case {
    const char* name;
    std::string bytes;
    CatalogueFault fault;
    int16_t count;
  };
  // Explicit lengths keep the embedded 0x00 bytes, at which a plain literal would end. The count
  // stands in its own literal because a hex escape would swallow a following B or C as another
  // digit. OPEN.QVX has length 11, one less than its text needs for the last name's terminator.
  const Case cases[] = {
      {"GOOD.QVX",
       std::string("\x01\x00"
                   "C:\\M\0ROCK\0",
                   12) +
           record,
       CatalogueFault::kNone, 1},
      {"NONAMES.QVX",
       std::string("\x00\x00"
                   "C:\\\0",
                   6),
       CatalogueFault::kNone, 0},
      {"HUNDRED.QVX",
       std::string("\x64\x00"
                   "B\0",
                   4) +
           [] {
             std::string names;
             for (int k = 0; k < 100; ++k) names += std::string("S\0", 2);
             return names;
           }(),
       CatalogueFault::kNone, 100},
      {"EMPTY.QVX", "", CatalogueFault::kNoHeader, 0},
      {"ONEBYTE.QVX", "\x01", CatalogueFault::kNoHeader, 0},
      {"MANY.QVX",
       std::string("\x65\x00"
                   "B\0",
                   4),
       CatalogueFault::kBadCount, 101},
      {"NEGATIVE.QVX",
       std::string("\xFF\xFF"
                   "B\0",
                   4),
       CatalogueFault::kBadCount, -1},
      {"OPEN.QVX",
       std::string("\x01\x00"
                   "C:\\M\0ROCK",
                   11),
       CatalogueFault::kUnterminated, 1},
      {"NOTES.TXT", "hello, world\n", CatalogueFault::kBadCount, 0x6568},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    writeBytes(dir.file(c.name), c.bytes);
  }
  PosixDisk posixDisk(dir.path());
  // Declared after the disk it points to, so it is destroyed first.
  ScopedDisk useDisk(&posixDisk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueHeader header;
    CatalogueCheck check;
    std::unique_ptr<File> file = openCatalogue(c.name, &header, &check);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(file != nullptr, c.fault == CatalogueFault::kNone);
    // Without two bytes there is no count to compare. The text file's first bytes, 'h' (0x68) and
    // 'e' (0x65), read low byte first as 0x6568, or 25960, far above 100.
    if (c.fault == CatalogueFault::kBadCount || file) {
      EXPECT_EQ(check.count, c.count);
    }
    if (file) {
      // The check has already read past the names, so this holds only if the header read starts
      // again from 0; for GOOD.QVX both sides are 12.
      EXPECT_EQ(file->tell(), header.first);
    }
  }
}

TEST(OpenCatalogue, SaysWhyAFileCannotBeOpened) {
  ScopedTempDir dir;
  // POSIX lets a directory be opened for reading, so the refusal has to come from the disk layer.
  mkdir(dir.file("SUB.QVX").c_str(), 0755);
  // A count of 0 and the base directory B: valid contents, leaving the permissions as the sole
  // obstacle.
  writeBytes(dir.file("LOCKED.QVX"), std::string("\0\0B\0", 4));
  chmod(dir.file("LOCKED.QVX").c_str(), 0);
  PosixDisk posixDisk(dir.path());
  ScopedDisk useDisk(&posixDisk);
  CatalogueHeader header;
  CatalogueCheck check;
  EXPECT_EQ(openCatalogue("GONE.QVX", &header, &check), nullptr);
  EXPECT_EQ(check.fault, CatalogueFault::kCannotOpen);
  EXPECT_EQ(check.error, PlatformError::kNotFound);
  // The same check object serves again: openCatalogue resets it on entry, so the earlier kNotFound
  // cannot linger.
  EXPECT_EQ(openCatalogue("SUB.QVX", &header, &check), nullptr);
  EXPECT_EQ(check.fault, CatalogueFault::kCannotOpen);
  EXPECT_EQ(check.error, PlatformError::kNotFile);
  if (geteuid() != 0) {  // root reads any file
    EXPECT_EQ(openCatalogue("LOCKED.QVX", &header, &check), nullptr);
    EXPECT_EQ(check.fault, CatalogueFault::kCannotOpen);
    EXPECT_EQ(check.error, PlatformError::kNoAccess);
  }
}

}  // namespace
