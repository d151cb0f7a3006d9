#include "browse/load_ten.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browse/test_catalogue.h"

namespace {

// A record with a real tag whose title is `title` (up to 30 bytes).
MusicRecord taggedRecord(const std::string& title) {
  MusicRecord r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.fileName, "SONG.MP3");
  std::memcpy(r.id3Data.tagID, "TAG", 3);
  std::memcpy(r.id3Data.mp3Title, title.data(), title.size());
  std::memcpy(r.id3Data.mp3Artist, "Artist", 6);
  std::memcpy(r.id3Data.mp3Album, "Album", 5);
  std::memcpy(r.id3Data.mp3Comment, "Comment", 7);
  return r;
}

std::vector<uint8_t> fileOf(const std::vector<MusicRecord>& records) {
  std::vector<uint8_t> bytes(records.size() * kRecordSize);
  for (size_t k = 0; k < records.size(); ++k) {
    encodeRecord(records[k], bytes.data() + k * kRecordSize);
  }
  return bytes;
}

}  // namespace

TEST(LoadTen, CountsStartAfreshForEveryRecord) {
  MusicRecord first = taggedRecord("First");
  std::memcpy(first.id3Data.mp3Comment, "UUUU", 4);
  MusicRecord second = taggedRecord("UUUReal");
  BytesFile file(fileOf({first, second}));
  MusicRecord page[kPageRecords] = {};
  loadTen(2, &file, page);
  EXPECT_STREQ(page[0].id3Data.mp3Comment, "No comment");
  EXPECT_STREQ(page[0].id3Data.mp3Title, "First");
  EXPECT_STREQ(page[1].id3Data.mp3Title, "UUUReal");
}

TEST(LoadTen, OneReadAndThePositionPastThePage) {
  std::vector<MusicRecord> records;
  for (int k = 0; k < 12; ++k)
    records.push_back(taggedRecord("S" + std::to_string(k)));
  BytesFile file(fileOf(records));
  MusicRecord page[kPageRecords] = {};
  loadTen(10, &file, page);
  EXPECT_EQ(file.reads, 1);
  EXPECT_EQ(file.seeks, 0);
  EXPECT_EQ(file.tell(), 1580);
  EXPECT_STREQ(page[9].id3Data.mp3Title, "S9");
  EXPECT_STREQ(page[9].fileName, "SONG.MP3");
}

TEST(LoadTen, ShortReadKeepsThePreviousRecords) {
  std::vector<MusicRecord> records;
  for (int k = 0; k < 12; ++k)
    records.push_back(taggedRecord("S" + std::to_string(k)));
  std::vector<uint8_t> bytes = fileOf(records);
  bytes.resize(bytes.size() + 100);  // a damaged tail: part of a record
  BytesFile file(bytes);
  MusicRecord page[kPageRecords] = {};
  loadTen(10, &file, page);
  loadTen(10, &file, page);  // only two whole records remain
  EXPECT_STREQ(page[0].id3Data.mp3Title, "S10");
  EXPECT_STREQ(page[1].id3Data.mp3Title, "S11");
  EXPECT_STREQ(page[2].id3Data.mp3Title, "S2");
  EXPECT_STREQ(page[9].id3Data.mp3Title, "S9");
  // The position stays at the end of the last whole record.
  EXPECT_EQ(file.tell(), 12 * 158);
  loadTen(10, &file, page);  // nothing left: the page stays
  EXPECT_STREQ(page[0].id3Data.mp3Title, "S10");
  EXPECT_EQ(file.tell(), 12 * 158);
}

TEST(LoadTen, LimitZeroReadsAndCleansNothing) {
  BytesFile file(fileOf({taggedRecord("A")}));
  MusicRecord page[kPageRecords] = {};
  loadTen(0, &file, page);
  EXPECT_EQ(file.tell(), 0);
  EXPECT_EQ(page[0].id3Data.mp3Title[0], '\0');  // not cleaned
}
