#include "catalogue/clean_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/records.h"

namespace {

TEST(CleanRecord, TitleTests) {
  struct Case {
    std::string title;  // the field's bytes
    const char* shown;
  } cases[] = {
      {"UUUU", "Unknown title"},
      {"UUUUnder", "Unknown title"},
      {"UUUx", "UUUx"},
      {"uuuu", "uuuu"},
      {" Blank", "Unknown title"},
      {"\"Quoted\"", "Unknown title"},
      {"(Paren)", "Unknown title"},
      {"-dash", "Unknown title"},
      {"{brace", "Unknown title"},
      {"~tilde", "Unknown title"},
      {"\x80xx", "Unknown title"},
      {"\xE9t\xE9", "Unknown title"},  // an accented letter of the code page
      {"\x7Bx", "Unknown title"},
      {std::string(1, '\0'), "Unknown title"},
      {"0 to 9", "0 to 9"},
      {"Abc", "Abc"},
      {"zed", "zed"},
      {":colon", ":colon"},
      {"@at", "@at"},
      {"[bracket", "[bracket"},
      {"`grave", "`grave"},
      {"123456789012345678901234567890", "12345678901234567890123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    MusicRecord r = taggedRecord(c.title);
    cleanRecord(&r);
    EXPECT_STREQ(r.id3Data.mp3Title, c.shown);
  }
}

TEST(CleanRecord, EveryFieldHasItsStandInAndCut) {
  MusicRecord r;
  std::memset(&r, 0, sizeof r);  // no tag at all: every field empty
  std::memcpy(r.id3Data.mp3Year, "2001", 4);
  cleanRecord(&r);
  EXPECT_STREQ(r.id3Data.mp3Title, "Unknown title");
  EXPECT_STREQ(r.id3Data.mp3Artist, "Unknown artist");
  EXPECT_STREQ(r.id3Data.mp3Album, "Unknown album");
  EXPECT_STREQ(r.id3Data.mp3Comment, "No comment");
  EXPECT_EQ(std::memcmp(r.id3Data.mp3Year, "2001", 4), 0);

  // Full-width fields with no terminator, the comment ID3v1.1 style.
  std::memset(r.id3Data.mp3Title, 'T', 30);
  std::memset(r.id3Data.mp3Artist, 'A', 30);
  std::memset(r.id3Data.mp3Album, 'L', 30);
  std::memset(r.id3Data.mp3Comment, 'C', 28);
  r.id3Data.mp3Comment[28] = '\0';
  r.id3Data.mp3Comment[29] = 7;  // track number
  cleanRecord(&r);
  EXPECT_EQ(std::string(r.id3Data.mp3Title), std::string(29, 'T'));
  EXPECT_EQ(std::string(r.id3Data.mp3Artist), std::string(29, 'A'));
  EXPECT_EQ(std::string(r.id3Data.mp3Album), std::string(29, 'L'));
  EXPECT_EQ(std::string(r.id3Data.mp3Comment), std::string(28, 'C'));

  // A full 30-byte comment shows 28 characters.
  std::memset(r.id3Data.mp3Comment, 'D', 30);
  cleanRecord(&r);
  EXPECT_EQ(std::string(r.id3Data.mp3Comment), std::string(28, 'D'));
}

TEST(CleanRecord, StandInKeepsTheBytesBehindIt) {
  MusicRecord r = taggedRecord("");
  std::memset(r.id3Data.mp3Album, 'x', 30);
  r.id3Data.mp3Album[0] = '~';
  cleanRecord(&r);
  EXPECT_STREQ(r.id3Data.mp3Album, "Unknown album");
  EXPECT_EQ(r.id3Data.mp3Album[14], 'x');
  EXPECT_EQ(r.id3Data.mp3Album[29], '\0');
}

TEST(CleanRecord, SecondCleanChangesNothing) {
  MusicRecord r = taggedRecord("UUUU");
  std::memset(r.id3Data.mp3Comment, '\xFF', 30);
  cleanRecord(&r);
  MusicRecord once = r;
  cleanRecord(&r);
  EXPECT_EQ(std::memcmp(&once, &r, sizeof r), 0);
}

}  // namespace
