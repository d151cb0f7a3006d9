/*
 * Checks how the raw bytes of a catalogue record turn into the texts and numbers a listing prints,
 * from single strings and DOS times up to a whole song. The record tests start from one tagged
 * song and overwrite only the fields under test, so the rest keep known results, such as 250
 * seconds. Tests that go through describeSong install an empty in-memory disk first, because it
 * looks for the song's file there; describeRecord needs none.
 */
#include "listing/song_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mpeg/rates.h"
#include "platform/platform.h"
#include "platform/testing/memory_disk.h"
#include "support/records.h"

namespace {

TEST(ListingText, Utf8OnOneLineForAnyBytes) {
  struct Case {
    std::string bytes;
    // Expected text is cut in two before the b, since \x takes in every hex digit after it: \xBDb
    // would be one escape, too large for a byte.
    std::string text;
  } cases[] = {
      {"Plain ASCII 0-9 ~", "Plain ASCII 0-9 ~"},
      {"tab\there\nline", "tab here line"},
      {"\x80uro", "\xE2\x82\xACuro"},  // CP1252 in 0x80-0x9F
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"caf\xE9", "caf\xC3\xA9"},  // ISO-8859-1 above
      {"\x81", "\xEF\xBF\xBD"},    // an unused CP1252 slot
      {"\x1b[2J\r\x7f", "\xEF\xBF\xBD[2J\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(listingText(c.bytes.data(), c.bytes.size()), c.text);
  }
}

// Packs a date and time into the two DOS words, seconds in units of two: 13:05 with sec2 2 gives
// 13 * 2048 + 5 * 32 + 2 = 26786, read back as 13:05:04. Ranges are not checked, which lets the
// cases below make an hour 24 or a month 13; both still fit their bits.
FTime dosTime(unsigned year, unsigned month, unsigned day, unsigned hour,
              unsigned minute, unsigned sec2) {
  return {static_cast<uint16_t>(hour << 11 | minute << 5 | sec2),
          static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day)};
}

TEST(IsoTime, RealTimesOnly) {
  struct Case {
    FTime ft;
    const char* text;
  } cases[] = {
      {dosTime(2001, 7, 4, 13, 5, 2), "2001-07-04T13:05:04"},
      {dosTime(1980, 1, 1, 0, 0, 0), "1980-01-01T00:00:00"},
      {dosTime(2107, 12, 31, 23, 59, 29), "2107-12-31T23:59:58"},
      {dosTime(2000, 2, 29, 12, 0, 0), "2000-02-29T12:00:00"},
      {dosTime(2001, 2, 29, 12, 0, 0), ""},
      {dosTime(2000, 4, 31, 12, 0, 0), ""},
      {{0, 0}, ""},  // month and day 0
      {dosTime(2001, 13, 1, 0, 0, 0), ""},
      {dosTime(2001, 1, 1, 24, 0, 0), ""},
      {dosTime(2001, 1, 1, 0, 60, 0), ""},
      {dosTime(2001, 1, 1, 0, 0, 30), ""},  // 60 seconds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isoTime(c.ft), c.text);
  }
}

// Index 0 is the base and 1 is ROCK, so a subDir of 5 names no directory here.
DirList musicDirs() { return dirListOf("C:\\MUSIC", {"ROCK"}); }

MusicRecord taggedSong() {
  MusicRecord r;
  // The title and artist below are copied without a terminator and rely on these zeros to end
  // them.
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.fileName, "SONG.MP3");
  r.subDir = 1;
  // Bytes, despite the name: 4000000 * 8 / 128000 gives the 250 seconds the tests expect.
  r.sizeMB = 4000000;
  Mp3Info& t = r.id3Data;
  std::memcpy(t.tagID, "TAG", 3);
  std::memcpy(t.mp3Title, "UUUU Rising", 11);
  std::memcpy(t.mp3Artist, "Ab\tba", 5);
  std::memset(t.mp3Album, 'L', 30);  // no terminator: cut at 29
  std::memcpy(t.mp3Year, "1976", 4);
  std::memcpy(t.mp3Comment, "   ", 3);  // blanks: a stand-in over the comment
  t.mp3Comment[29] = 7;                 // ... which keeps its track
  t.mp3Genre = 17;
  r.myFrame = {12, 0xFB, 0x92, 0x44};  // MPEG 1 layer III, 128 kbit, 44.1
  r.ft = dosTime(2001, 7, 4, 13, 5, 2);
  return r;
}

TEST(DescribeSong, TheDetailScreensValues) {
  MemoryDisk noSongFiles;  // the playing time is the record's estimate
  ScopedDisk useDisk(&noSongFiles);
  SongFields f;
  describeSong(taggedSong(), 3, musicDirs(), &f);
  EXPECT_EQ(f.number, 3);
  EXPECT_TRUE(f.knownDirectory);
  EXPECT_EQ(f.directory, "C:\\MUSIC\\ROCK");
  EXPECT_EQ(f.file, "SONG.MP3");
  EXPECT_EQ(f.size, 4000000);
  EXPECT_EQ(f.time, "2001-07-04T13:05:04");
  // The screens' stand-ins for texts they hide are no texts of the song.
  EXPECT_EQ(f.title, "");
  // The clean-up has to leave the tab alone, or tagText would see a mismatch and return "";
  // listingText then makes it a blank.
  EXPECT_EQ(f.artist, "Ab ba");
  EXPECT_EQ(f.album, std::string(29, 'L'));
  EXPECT_EQ(f.year, "1976");
  EXPECT_EQ(f.comment, "");
  EXPECT_EQ(f.track, 7);
  EXPECT_EQ(f.genre, 17);
  EXPECT_STREQ(f.version, "1.0");
  EXPECT_STREQ(f.layer, "III");
  EXPECT_EQ(f.bitRate, 128);
  EXPECT_EQ(f.sampleRate, 44100);
  EXPECT_FALSE(f.crc);  // protection bit 1: no CRC
  EXPECT_EQ(f.padding, 1);
  EXPECT_EQ(f.seconds, 250);
  EXPECT_EQ(f.dosPath, "C:\\MUSIC\\ROCK\\SONG.MP3");
  EXPECT_EQ(f.path, "");  // the memory disk has no host paths
}

TEST(DescribeRecord, TextsAreTheTagsOwnOrNone) {
  struct Case {
    const char* title;  // 30 bytes at most
    const char* year;   // 4
    int genreByte;
    const char* shownTitle;
    const char* shownYear;
    int genre;
  } cases[] = {
      {"Unknown title", "1999", 17, "Unknown title", "1999", 17},  // its own
      {"", "", 255, "", "", -1},  // nothing there, genre 255: none
      {"\x01junk",
       "19\x01"
       "9",
       0, "",
       "19\xEF\xBF\xBD"
       "9",
       0},
      {"Side A", "  ", 254, "Side A", "", 254},  // a year without a digit
      {"Side A", "n/a", 80, "Side A", "", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    MusicRecord r = taggedSong();
    std::memset(r.id3Data.mp3Title, 0, 30);
    std::memcpy(r.id3Data.mp3Title, c.title, std::strlen(c.title));
    std::memset(r.id3Data.mp3Year, 0, 4);
    std::memcpy(r.id3Data.mp3Year, c.year, std::strlen(c.year));
    // 254 and 255 may turn negative as a char; describeRecord reads the byte back as unsigned, so
    // 254 stays a genre and 255 means none.
    r.id3Data.mp3Genre = static_cast<char>(c.genreByte);
    SongFields f;
    describeRecord(r, 1, &f);
    EXPECT_EQ(f.title, c.shownTitle);
    EXPECT_EQ(f.year, c.shownYear);
    EXPECT_EQ(f.genre, c.genre);
    EXPECT_EQ(f.directory, "");
    EXPECT_EQ(f.seconds, 250);  // the record's estimate
  }
  MusicRecord r = taggedSong();
  SongFields f;
  describeRecord(r, 1, &f);
  setPlayTime(PlayTime{61.9, PlayTimeSource::kXing}, &f);
  // The fraction is cut, not rounded, and the time set replaces the estimate of 250.
  EXPECT_EQ(f.seconds, 61);
}

TEST(DescribeSong, NoTagNoSyncAndADirectoryTheHeaderLacks) {
  MemoryDisk noSongFiles;
  ScopedDisk useDisk(&noSongFiles);
  MusicRecord r = taggedSong();
  // Genre 17 and track byte 7 are still in the record; without the tag mark neither may be
  // reported.
  std::memcpy(r.id3Data.tagID, "XYZ", 3);  // audio bytes, not a tag
  std::memset(r.id3Data.mp3Year, 0, 4);
  r.myFrame = {900, 0xFF, 0xFF, 0xFF};  // the search met the end
  r.subDir = 0;
  SongFields f;
  describeSong(r, 1, musicDirs(), &f);
  EXPECT_EQ(f.directory, "C:\\MUSIC");
  EXPECT_EQ(f.track, -1);
  EXPECT_EQ(f.genre, -1);
  EXPECT_EQ(f.year, "");
  // With all bits set, byte one still reads as a valid version and layer without a CRC; it is byte
  // two that yields no bit rate and no sampling rate.
  EXPECT_STREQ(f.version, "1.0");
  EXPECT_STREQ(f.layer, "I");
  EXPECT_FALSE(f.crc);
  EXPECT_EQ(f.bitRate, kBadRate);
  EXPECT_EQ(f.sampleRate, 0);
  EXPECT_EQ(f.seconds, 32000);  // as if at 1 kbit/s

  r.subDir = 5;
  // f still holds the previous result; describeRecord resets it first, so the old directory and
  // path cannot show through.
  describeSong(r, 1, musicDirs(), &f);
  EXPECT_FALSE(f.knownDirectory);
  EXPECT_EQ(f.directory, "");
  EXPECT_EQ(f.dosPath, "");
  EXPECT_EQ(f.file, "SONG.MP3");
}

}  // namespace
