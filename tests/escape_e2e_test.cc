// Terminal escape injection: tag texts, a file name and a directory name
// that hold ESC, CSI, OSC and BEL sequences (7-bit and 8-bit), drawn on a
// pseudo-terminal through every screen that shows them. None of those
// bytes may reach the terminal raw, in a plain or a UTF-8 locale.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "robust_tree.h"

using namespace robust;

namespace {

// The tag's fields, each starting with a plain letter so that the clean-up
// keeps it.
std::string hostileMp3() {
  std::string tag = "TAG";
  auto field = [&](std::string text, size_t width) {
    text.resize(width, '\0');
    tag += text;
  };
  field("T\x1b[2J\x1b[31mred\x07", 30);              // CSI, BEL
  field("A\x1b]0;owned\x07\x1b]52;c;eA==\x07", 30);  // OSC title, clipboard
  field(
      "L\x9b"
      "2J\x9d"
      "0;x\x9c\x90q\x9c",
      30);              // 8-bit CSI, OSC, DCS
  field("\x1b[5m", 4);  // the year, shown raw
  field(
      "C\x1b"
      "c\x1bP1$r\x1b\\\x05\x08\x7f",
      30);  // reset, DCS, ENQ, BS
  tag += '\x0c';
  return std::string("\xFF\xFB\x90\x44") + std::string(413, '\x11') + tag;
}

// Each byte that a terminal could act on, outside the clear sequence the
// program itself sends. In UTF-8, C1 controls are the code points
// U+0080-U+009F, which only C2 80 - C2 9F encode.
std::string controlsIn(const std::string& output, bool utf8) {
  std::string rest;
  const std::string clear = kClearScreen;
  for (size_t i = 0; i < output.size();) {
    if (output.compare(i, clear.size(), clear) == 0) {
      i += clear.size();
      continue;
    }
    rest += output[i++];
  }
  std::string found;
  for (size_t i = 0; i < rest.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rest[i]);
    const bool c0 = c < 0x20 && c != '\t' && c != '\r' && c != '\n';
    const bool c1 =
        utf8 ? c == 0xC2 && i + 1 < rest.size() &&
                   (static_cast<unsigned char>(rest[i + 1]) & 0xE0) == 0x80
             : c >= 0x80 && c <= 0x9F;
    if (c0 || c == 0x7F || c1) {
      found += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) +
               "0123456789abcdef"[c & 15] + " at " + std::to_string(i) + "; ";
    }
  }
  return found;
}

}  // namespace

TEST(EscapeInjection, NoControlByteReachesTheTerminal) {
  ScopedTempDir home;
  mkdir(home.file("MUSIC").c_str(), 0755);
  mkdir(home.file("MUSIC/D\x1b]0;x\x07").c_str(), 0755);
  writeFile(home.file("MUSIC/SONG.MP3"), hostileMp3());
  writeFile(home.file("MUSIC/D\x1b]0;x\x07/\x1b[2Jx\x9b.mp3"), hostileMp3());
  struct Case {
    const char* locale;
    bool utf8;
  };
  const Case cases[] = {{"LC_ALL=C", false}, {"LC_ALL=C.UTF-8", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    PtySession s({quavrixPath()}, home.path(), {c.locale});
    ASSERT_TRUE(s.started());
    // A key typed before its read begins would be dropped as type-ahead.
    auto press = [&](const char* key) {
      ASSERT_TRUE(s.waitForKeyMode());
      s.type(key);
    };
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("1\r");
    ASSERT_TRUE(s.waitFor("return to the main menu."));
    s.type("MUSIC\r");
    ASSERT_TRUE(s.waitFor("Or try a different one?"));
    s.type("y\r");
    ASSERT_TRUE(s.waitFor("subdirectories in"));
    // The hostile directory is a subdirectory: the mode menu is asked.
    ASSERT_TRUE(s.waitFor("5. Exit back to main menu."));
    s.type("1\r");
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("2\r");
    ASSERT_TRUE(s.waitFor("Press any key to return to the main menu."));
    press(" ");
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("3\r");
    ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
    press("d");
    ASSERT_TRUE(s.waitFor("& press ENTER:"));
    s.type("1\r");
    ASSERT_TRUE(s.waitFor("n->"));
    press("n");
    ASSERT_TRUE(s.waitFor("n->"));
    press("x");
    ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
    press("m");
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("5\r");
    bool signaled = false;
    EXPECT_EQ(s.wait(&signaled), 0);
    EXPECT_FALSE(signaled);
    // The texts were drawn, only their control bytes were not.
    EXPECT_NE(s.output().find("red"), std::string::npos);
    EXPECT_NE(s.output().find("owned"), std::string::npos);
    EXPECT_EQ(controlsIn(s.output(), c.utf8), "");
    EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
  }
}

// A tab or line end in a tag cannot start a line of its own on the list or
// the detail screen: on a terminal it is a stand-in like any control byte.
TEST(EscapeInjection, LineBreaksInTagsForgeNoScreenLines) {
  ScopedTempDir home;
  mkdir(home.file("MUSIC").c_str(), 0755);
  writeFile(home.file("MUSIC/SONG.MP3"),
            mp3Bytes("A\nB\n   FAKE LINE", "Art\tFAKE COLUMN"));
  mkdir(home.file("MUSIC/SUB").c_str(), 0755);  // so the mode menu is asked
  ASSERT_EQ(runQuavrix(home.path(), "1\nMUSIC\ny\n1\n2\n5\n").status, 0);
  PtySession s({quavrixPath()}, home.path(), {"LC_ALL=C"});
  ASSERT_TRUE(s.started());
  // A key typed before its read begins would be dropped as type-ahead.
  auto press = [&](const char* key) {
    ASSERT_TRUE(s.waitForKeyMode());
    s.type(key);
  };
  ASSERT_TRUE(s.waitFor("5. Exit."));
  s.type("3\r");
  ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
  press("d");
  ASSERT_TRUE(s.waitFor("& press ENTER:"));
  s.type("1\r");
  ASSERT_TRUE(s.waitFor("n->"));
  press("x");
  ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
  press("m");
  ASSERT_TRUE(s.waitFor("5. Exit."));
  s.type("5\r");
  bool signaled = false;
  EXPECT_EQ(s.wait(&signaled), 0);
  const std::string& out = s.output();
  EXPECT_EQ(out.find("\n   FAKE LINE"), std::string::npos);
  EXPECT_EQ(out.find("\tFAKE COLUMN"), std::string::npos);
  EXPECT_NE(out.find("A?B?   FAKE LINE"), std::string::npos) << out;
  EXPECT_NE(out.find("Art?FAKE COLUMN"), std::string::npos) << out;
}
