/*
 * Checks page loading on bytes held in memory that are records alone, with no header, so position
 * 0 is the first record. The tests encode tagged records, load them into a zeroed page buffer,
 * then look at the cleaned texts and the read position. Loading again into the same buffer shows
 * which slots a short read leaves as they were.
 */
#include "browse/load_ten.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/counting_disk.h"
#include "platform/testing/memory_disk.h"
#include "support/records.h"
#include "support/test_catalogue.h"

namespace {

std::string fileOf(const std::vector<MusicRecord>& records) {
  std::string bytes;
  for (const MusicRecord& r : records) {
    uint8_t b[kRecordSize];
    encodeRecord(r, b);
    bytes.append(reinterpret_cast<const char*>(b), kRecordSize);
  }
  return bytes;
}

}  // namespace

TEST(LoadTen, CountsStartAfreshForEveryRecord) {
  MusicRecord first = taggedRecord("First");
  // Four U's here turn the comment into "No comment", while the second title opens with only three
  // and must survive; a count carried over from the first record would put that title at risk.
  std::memcpy(first.id3Data.mp3Comment, "UUUU", 4);
  MusicRecord second = taggedRecord("UUUReal");
  MemoryFile file(fileOf({first, second}));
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
  IoCounts io;
  CountingFile file(std::make_unique<MemoryFile>(fileOf(records)), &io);
  MusicRecord page[kPageRecords] = {};
  loadTen(10, &file, page);
  EXPECT_EQ(io.reads, 1);
  EXPECT_EQ(io.seeks, 0);
  EXPECT_EQ(file.tell(), 1580);
  EXPECT_STREQ(page[9].id3Data.mp3Title, "S9");
  EXPECT_STREQ(page[9].fileName, "SONG.MP3");
}

TEST(LoadTen, ShortReadKeepsThePreviousRecords) {
  std::vector<MusicRecord> records;
  for (int k = 0; k < 12; ++k)
    records.push_back(taggedRecord("S" + std::to_string(k)));
  std::string bytes = fileOf(records);
  // That makes 1896 bytes of whole records plus 100: the second load gets 416 bytes, decodes two
  // records and seeks back 100.
  bytes.resize(bytes.size() + 100);  // a damaged tail: part of a record
  MemoryFile file(bytes);
  MusicRecord page[kPageRecords] = {};
  loadTen(10, &file, page);
  loadTen(10, &file, page);  // only two whole records remain
  EXPECT_STREQ(page[0].id3Data.mp3Title, "S10");
  EXPECT_STREQ(page[1].id3Data.mp3Title, "S11");
  // Slots 2 to 9 still hold the first page but are cleaned a second time, so cleaning must leave
  // already cleaned text alone.
  EXPECT_STREQ(page[2].id3Data.mp3Title, "S2");
  EXPECT_STREQ(page[9].id3Data.mp3Title, "S9");
  // The position stays at the end of the last whole record.
  EXPECT_EQ(file.tell(), 12 * 158);
  loadTen(10, &file, page);  // nothing left: the page stays
  EXPECT_STREQ(page[0].id3Data.mp3Title, "S10");
  EXPECT_EQ(file.tell(), 12 * 158);
}

TEST(LoadTen, LimitZeroReadsAndCleansNothing) {
  MemoryFile file(fileOf({taggedRecord("A")}));
  MusicRecord page[kPageRecords] = {};
  loadTen(0, &file, page);
  EXPECT_EQ(file.tell(), 0);
  EXPECT_EQ(page[0].id3Data.mp3Title[0], '\0');  // not cleaned
}
