/*
 * Pins the catalogue's byte layout from both sides. Writing is checked by comparing the file's raw
 * bytes with a header spelled out by hand. Reading is checked by feeding hand-made bytes through
 * readBack, which keeps the file open in the fixture so that a test can also ask where the
 * position was left. The sizes used sit at the limits: 100 and 101 names, one byte short of a
 * record, names too long for their buffers, and more records than 16 bits can count.
 */
#include "catalogue/catalogue_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/testing/host_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

class CatalogueFileTest : public ::testing::Test {
 protected:
  CatalogueFileTest() : disk_(makeHostDiskIn(dir_.path())), use_(disk_.get()) {}

  // Reads the header of the file `bytes`, left at `first` on success.
  bool readBack(const std::string& bytes, CatalogueHeader* h) {
    writeFile(dir_.file("temp.qvx"), bytes);
    file_ = disk().open("temp.qvx", OpenMode::kRead);
    // A file that does not open also gives false, so a refusal here is not by itself proof that
    // the header was rejected.
    return file_ && readCatalogueHeader(file_.get(), h);
  }

  ScopedTempDir dir_;
  std::unique_ptr<Disk> disk_;
  ScopedDisk use_;
  std::unique_ptr<File> file_;
};

}  // namespace

// The first home already ends in a backslash and must not gain a second; the other has none and
// gets one.
TEST(CataloguePath, OneBackslashBetween) {
  EXPECT_EQ(cataloguePath("C:\\", "temp.qvx"), "C:\\temp.qvx");
  EXPECT_EQ(cataloguePath("C:\\HOME\\ME", "temp.qvx"),
            "C:\\HOME\\ME\\temp.qvx");
}

TEST_F(CatalogueFileTest, WritesTheHeaderAndRecordsAsLaidOut) {
  writeFile(dir_.file("temp.qvx"),
            "an older catalogue, longer than the new one");
  const char subs[2][kSubNameSize] = {"ROCK", "POP"};
  std::unique_ptr<File> f = createCatalogue("temp.qvx", 2, "C:\\MUSIC", subs);
  ASSERT_TRUE(f);
  MusicRecord r;
  // The record is encoded whole, so the fields not set below must hold known values.
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.fileName, "A.MP3");
  ASSERT_TRUE(appendRecord(f.get(), r));
  // Closing comes before the read back, so that no byte is still waiting in a buffer.
  ASSERT_TRUE(f->close());

  const std::string bytes = readFile(dir_.file("temp.qvx"));
  // Base directory of 8 characters, names of 4 and 3: records from byte 20.
  const std::string header(
      "\x02\x00"
      "C:\\MUSIC\0"
      "ROCK\0"
      "POP\0",
      20);
  ASSERT_EQ(bytes.size(), 20 + kRecordSize);
  EXPECT_EQ(bytes.substr(0, 20), header);
  EXPECT_EQ(bytes.substr(20, 6), std::string("A.MP3\0", 6));
}

TEST_F(CatalogueFileTest, ReadsTheHeaderAndCountsWholeRecords) {
  struct Case {
    std::string header;
    size_t recordBytes;
    bool accepted;
    int16_t numSubs;
    int32_t first;
    int16_t numEntries;
  };
  std::string hundred(
      "\x64\x00"
      "BASE\0",
      7);
  for (int k = 0; k < 100; ++k) hundred += std::string("S\0", 2);
  std::string hundredOne = hundred;
  // Only the count changes, to one above the limit; the bytes still hold 100 names. The reader
  // must refuse on the count alone, before it reads a name.
  hundredOne[0] = 101;
  // The third field of a row's outcome, the first record's position, is the header's length: for a
  // hundred names, 7 + 100 * 2 = 207. A partial record at the end is dropped: 3 * 158 + 100 bytes
  // give 3 records, and 157 bytes give none.
  const Case cases[] = {
      {std::string("\x02\x00"
                   "ABCDEFGH\0"
                   "ROCK\0"
                   "POP\0",
                   20),
       0, true, 2, 20, 0},
      {std::string("\x00\x00"
                   "BASE\0",
                   7),
       3 * kRecordSize + 100, true, 0, 7, 3},
      {std::string("\x00\x00"
                   "BASE\0",
                   7),
       kRecordSize - 1, true, 0, 7, 0},
      {hundred, kRecordSize, true, 100, 207, 1},
      {hundredOne, kRecordSize, false, 101, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.size());
    CatalogueHeader h;
    EXPECT_EQ(readBack(c.header + std::string(c.recordBytes, 'r'), &h),
              c.accepted);
    // Checked for the refused header too, because the reader stores the count before it tests it.
    EXPECT_EQ(h.numSubs, c.numSubs);
    if (!c.accepted) continue;
    EXPECT_EQ(h.first, c.first);
    EXPECT_EQ(h.numEntries, c.numEntries);
    EXPECT_EQ(file_->tell(), c.first);
  }
}

// The reader consumes a long word to its end but stores only what fits. If it stopped at the full
// buffer, the rest of SUBDIRECTORY would be taken for the next name and POP would lose its place.
TEST_F(CatalogueFileTest, CutsOverlongNamesAndKeepsTheirPlaces) {
  const std::string longBase(70, 'B');
  const std::string header =
      std::string("\x02\x00", 2) + longBase + std::string("\0", 1) +
      "SUBDIRECTORY" + std::string("\0", 1) + "POP" + std::string("\0", 1);
  CatalogueHeader h;
  ASSERT_TRUE(readBack(header, &h));
  EXPECT_EQ(std::string(h.baseDir), std::string(49, 'B'));
  EXPECT_STREQ(h.subs[0], "SUBDIREC");
  EXPECT_STREQ(h.subs[1], "POP");
  // The position counts the bytes in the file, not those kept: 2 + 71 + 13 + 4 = 90.
  EXPECT_EQ(h.first, static_cast<int32_t>(header.size()));
}

TEST_F(CatalogueFileTest, CountBeyondSixteenBitsIsHeldAtTheLimit) {
  CatalogueHeader h;
  const std::string header(
      "\x00\x00"
      "B\0",
      4);
  // 40000 records cast straight to 16 bits would come out as -25536.
  ASSERT_TRUE(readBack(header + std::string(40000 * kRecordSize, 'r'), &h));
  EXPECT_EQ(h.numEntries, kMaxRecords);
}
