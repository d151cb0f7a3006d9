#include "catalogue/clean_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/records.h"

namespace {

// Runs every title under both rules. "-dash" tells them apart: 0x2D is no control byte, so a tag
// shows it, but it lies below 0x30, so an untagged block does not.
TEST(CleanRecord, TitleTests) {
  struct Case {
    // A std::string can carry the 0x00 byte that the empty title needs.
    std::string title;  // the field's bytes
    const char* inTag;  // shown from a block that begins with TAG
    const char* noTag;  // shown from any other block (audio bytes)
  } cases[] = {
      {"UUUU", "Unknown title", "Unknown title"},
      {"UUUUnder", "Unknown title", "Unknown title"},
      {"UUUx", "UUUx", "UUUx"},
      {"uuuu", "uuuu", "uuuu"},
      {" Blank", " Blank", "Unknown title"},
      {"\"Heroes\"", "\"Heroes\"", "Unknown title"},
      {"(Intro) Start", "(Intro) Start", "Unknown title"},
      {"'Round Midnight", "'Round Midnight", "Unknown title"},
      {"-dash", "-dash", "Unknown title"},
      {"{Braces}", "{Braces}", "Unknown title"},
      {"~tilde", "~tilde", "Unknown title"},
      {"...Baby One More Time", "...Baby One More Time", "Unknown title"},
      {"\x85"
       "Baby",
       "\x85"
       "Baby",
       "Unknown title"},  // CP1252's ellipsis
      {"\xBF"
       "D\xF3nde Est\xE1s?",
       "\xBF"
       "D\xF3nde Est\xE1s?",
       "Unknown title"},
      {"\xC9ternit\xE9", "\xC9ternit\xE9", "Unknown title"},
      {"\xDC"
       "ber den Wolken",
       "\xDC"
       "ber den Wolken",
       "Unknown title"},
      {"\xC6ther Band", "\xC6ther Band", "Unknown title"},
      {"\xFF\xFB", "\xFF\xFB", "Unknown title"},
      // Nothing to show: empty, only blanks (up to the cut), a control byte.
      {std::string(1, '\0'), "Unknown title", "Unknown title"},
      {"   ", "Unknown title", "Unknown title"},
      {std::string(29, ' ') + "x", "Unknown title", "Unknown title"},
      {"\tTab", "Unknown title", "Unknown title"},
      {"\x01x", "Unknown title", "Unknown title"},
      {"\x1B[2J", "Unknown title", "Unknown title"},
      {"\x7Fx", "Unknown title", "Unknown title"},
      {"  \x01", "  \x01", "Unknown title"},
      {"0 to 9", "0 to 9", "0 to 9"},
      {"Abc", "Abc", "Abc"},
      {"zed", "zed", "zed"},
      {":colon", ":colon", ":colon"},
      {"@at", "@at", "@at"},
      {"[bracket", "[bracket", "[bracket"},
      {"`grave", "`grave", "`grave"},
      {"123456789012345678901234567890", "12345678901234567890123456789",
       "12345678901234567890123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    MusicRecord r = taggedRecord(c.title);
    cleanRecord(&r);
    EXPECT_STREQ(r.id3Data.mp3Title, c.inTag);
    // Built anew because the first clean may have left "Unknown title" here. That text passes the
    // untagged rule, so reusing the record would hide a wrong answer for "\tTab".
    r = taggedRecord(c.title);
    std::memcpy(r.id3Data.tagID, "\x11\x22\x33", 3);
    cleanRecord(&r);
    EXPECT_STREQ(r.id3Data.mp3Title, c.noTag);
  }
}

TEST(CleanRecord, TagRuleHoldsForEveryText) {
  MusicRecord r = taggedRecord("(Intro)");
  std::memcpy(r.id3Data.mp3Artist, "\"Weird Al\"", 10);
  std::memset(r.id3Data.mp3Album, 0, 30);
  // The scan skips two blanks and meets a 0x00 at byte 2, so the text counts as blank.
  std::memcpy(r.id3Data.mp3Album, "  ", 2);
  // Blanks fill all 28 bytes that the comment's test covers, so the track number behind them
  // cannot make it count as text.
  std::memset(r.id3Data.mp3Comment, ' ', 28);
  r.id3Data.mp3Comment[28] = '\0';
  r.id3Data.mp3Comment[29] = 5;  // a track number is no text
  cleanRecord(&r);
  EXPECT_STREQ(r.id3Data.mp3Title, "(Intro)");
  EXPECT_STREQ(r.id3Data.mp3Artist, "\"Weird Al\"");
  EXPECT_STREQ(r.id3Data.mp3Album, "Unknown album");
  EXPECT_STREQ(r.id3Data.mp3Comment, "No comment");
  // The ninth byte copied is the terminator; without it the "nt" of "No comment" would still
  // follow.
  std::memcpy(r.id3Data.mp3Comment, "(c) 2001", 9);
  cleanRecord(&r);
  EXPECT_STREQ(r.id3Data.mp3Comment, "(c) 2001");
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
  // The year is compared as four bytes because cleanRecord neither replaces nor terminates it.
  EXPECT_EQ(std::memcmp(r.id3Data.mp3Year, "2001", 4), 0);

  // Full-width fields with no terminator, the comment ID3v1.1 style.
  std::memset(r.id3Data.mp3Title, 'T', 30);
  // Like the other fill letters here, 'A' (0x41) lies within 0x30 to 0x7A, so the untagged block
  // keeps the text and only the cut changes it.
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
  // A leading 0x01 is refused with or without a tag.
  r.id3Data.mp3Album[0] = '\x01';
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
