/*
 * Pins the record's file layout with literal offsets and bytes, then checks that decoding restores
 * the fields. The literals matter: a round trip alone would still pass if encoder and decoder
 * shared a wrong offset.
 */
#include "catalogue/record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

MusicRecord sampleRecord() {
  MusicRecord r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.fileName, "SONG~1.MP3");
  // The bytes within each wide value differ, so a swapped byte order shows.
  r.subDir = 0x0102;
  r.sizeMB = 0x11223344;
  std::memcpy(r.id3Data.tagID, "TAG", 3);
  std::memcpy(r.id3Data.mp3Title, "Title", 5);
  r.id3Data.mp3Genre = 17;
  r.myFrame.offset = 0xA1B2C3D4;
  r.myFrame.byteOne = 0xFB;
  r.myFrame.byteTwo = 0x90;
  r.myFrame.byteThree = 0x44;
  // 0x68A2 splits into hour 13, minute 5 and 2 two-second units, hence 4 seconds.
  r.ft.time = 0x68A2;  // 13:05:04
  // 0x2AE4 splits into 21 years after 1980, month 7 and day 4.
  r.ft.date = 0x2AE4;  // 2001-07-04
  return r;
}

}  // namespace

TEST(Record, EncodesAtTheFileOffsets) {
  uint8_t b[kRecordSize];
  // The fill makes a byte the encoder skips differ from the expected one.
  std::memset(b, 0xEE, sizeof b);
  encodeRecord(sampleRecord(), b);
  EXPECT_EQ(std::memcmp(b, "SONG~1.MP3\0\0\0", 13), 0);
  const uint8_t subDir[] = {0x02, 0x01};
  EXPECT_EQ(std::memcmp(b + 13, subDir, 2), 0);
  const uint8_t size[] = {0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(b + 15, size, 4), 0);
  EXPECT_EQ(std::memcmp(b + 19, "TAGTitle", 8), 0);
  EXPECT_EQ(b[19 + 127], 17);  // genre, the block's last byte
  const uint8_t frame[] = {0xD4, 0xC3, 0xB2, 0xA1, 0xFB, 0x90, 0x44};
  EXPECT_EQ(std::memcmp(b + 147, frame, 7), 0);
  const uint8_t ft[] = {0xA2, 0x68, 0xE4, 0x2A};
  EXPECT_EQ(std::memcmp(b + 154, ft, 4), 0);
}

TEST(Record, DecodesWhatItEncodes) {
  uint8_t b[kRecordSize];
  MusicRecord in = sampleRecord();
  encodeRecord(in, b);
  MusicRecord out;
  decodeRecord(b, &out);
  EXPECT_EQ(std::memcmp(out.fileName, in.fileName, 13), 0);
  EXPECT_EQ(out.subDir, in.subDir);
  EXPECT_EQ(out.sizeMB, in.sizeMB);
  EXPECT_EQ(std::memcmp(&out.id3Data, &in.id3Data, 128), 0);
  EXPECT_EQ(out.myFrame.offset, in.myFrame.offset);
  EXPECT_EQ(out.myFrame.byteThree, 0x44);
  EXPECT_EQ(ftHour(out.ft), 13u);
  EXPECT_EQ(ftMin(out.ft), 5u);
  EXPECT_EQ(ftSec2(out.ft), 2u);
  EXPECT_EQ(ftYear(out.ft), 21u);
  EXPECT_EQ(ftMonth(out.ft), 7u);
  EXPECT_EQ(ftDay(out.ft), 4u);
}

// The little-endian helpers are unsigned, so the sign depends on the casts: -5 travels as FB FF FF
// FF.
TEST(Record, NegativeFieldsSurvive) {
  MusicRecord in = sampleRecord();
  in.subDir = -1;
  in.sizeMB = -5;
  uint8_t b[kRecordSize];
  encodeRecord(in, b);
  EXPECT_EQ(b[13], 0xFF);
  EXPECT_EQ(b[14], 0xFF);
  MusicRecord out;
  decodeRecord(b, &out);
  EXPECT_EQ(out.subDir, -1);
  EXPECT_EQ(out.sizeMB, -5);
}
