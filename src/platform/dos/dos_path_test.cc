/*
 * Runs tables of cases through path splitting and pattern matching, then checks paths built from a
 * drive number and a directory. Each loop traces its case's input, so a failure names the row it
 * came from.
 */
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ParseDosPath, SplitsDriveRootAndLevels) {
  struct Case {
    const char* text;
    bool ok;
    char drive;
    bool absolute;
    std::vector<std::string> levels;
  } cases[] = {
      {"C:\\MUSIC\\ROCK", true, 'C', true, {"MUSIC", "ROCK"}},
      {"c:/music//rock/", true, 'C', true, {"music", "rock"}},
      {"d:rel\\.\\..", true, 'D', false, {"rel", ".", ".."}},
      {"\\\\", true, 0, true, {}},
      {"C:", true, 'C', false, {}},
      {"a b\\c.mp3", true, 0, false, {"a b", "c.mp3"}},
      {"1:\\x", true, 0, false, {"1:", "x"}},  // no drive letter
      {"", false, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DosPath path;
    // Asserts rather than expects, because the fields below mean nothing when the result itself is
    // wrong.
    ASSERT_EQ(parseDosPath(c.text, &path), c.ok);
    // For a rejected path only the return value is checked, not the row's other fields.
    if (!c.ok) continue;
    EXPECT_EQ(path.drive, c.drive);
    EXPECT_EQ(path.absolute, c.absolute);
    EXPECT_EQ(path.levels, c.levels);
  }
}

TEST(MatchDosPattern, StarsAndQuestionMarksWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.mp3", "SONG.MP3", true},   {"*.MP3", "song.mp3", true},
      {"*.mp3", "SONG~1.MP3", true}, {"*.mp3", "SONG.MP", false},
      {"*.mp3", "MP3", false},       {"*.mp3", "A.MP3X", false},
      {"*", "ANY.TXT", true},        {"*.*", "NOEXT", true},
      {"*.*", "A.B", true},          {"S?NG.*", "song.mp3", true},
      {"S?NG.*", "SNG.MP3", false},  {"*~1*", "TRACK~1.MP3", true},
      {"**a*b*c", "XAXBXC", true},   {"**a*b*c", "XAXCXB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(matchDosPattern(c.pattern, c.name), c.match);
    // Each row also goes through the compiled form, which must agree: "*.mp3" is settled there by
    // its suffix, "S?NG.*" by the glob.
    EXPECT_EQ(matchDosPattern(compileDosPattern(c.pattern), c.name), c.match);
  }
}

}  // namespace

TEST(FullDosPath, DriveLetterThenTheDirectory) {
  EXPECT_EQ(fullDosPath(2, ""), "C:\\");
  EXPECT_EQ(fullDosPath(0, "MUSIC\\ROCK"), "A:\\MUSIC\\ROCK");
  // 25 is the last drive number that still gives a letter.
  EXPECT_EQ(fullDosPath(25, "X"), "Z:\\X");
}
