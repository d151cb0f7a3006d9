// The POSIX console in a pseudo-terminal, through a small probe program.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"

namespace {

bool inKeyMode(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO)) == 0 && (t.c_lflag & ISIG) != 0 &&
         t.c_cc[VMIN] == 1;
}

}  // namespace

TEST(TerminalConsole, KeyActsAtOnceUnechoedAndLinesAreEdited) {
  ScopedTempDir dir;
  PtySession s({CONSOLE_PROBE}, dir.path());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.waitFor("key? "));
  ASSERT_TRUE(s.waitForSettings(inKeyMode));
  s.type("k");  // no ENTER
  ASSERT_TRUE(s.waitFor("number? "));
  EXPECT_NE(s.output().find("key? key=107\r\nnumber? "), std::string::npos)
      << testing::PrintToString(s.output());
  // Back to the line mode the terminal had.
  ASSERT_TRUE(s.waitForSettings(
      [&](const termios& t) { return sameSettings(t, s.initialSettings()); }));
  // The terminal's own editing: the 9 is rubbed out. The q typed ahead of
  // the program is dropped by the discard.
  s.type("49\1772 junk\rq");  // \177 is DEL, the erase key
  ASSERT_TRUE(s.waitFor("number=42\r\n"));
  EXPECT_NE(s.output().find("2 junk\r\n"), std::string::npos);  // echoed
  ASSERT_TRUE(s.waitFor("key? "));
  ASSERT_TRUE(s.waitForSettings(inKeyMode));
  s.type("z");
  ASSERT_TRUE(s.waitFor("key="));
  EXPECT_TRUE(s.waitFor("122\r\nend\r\n")) << s.sinceMark();
  bool signaled = true;
  EXPECT_EQ(s.wait(&signaled), 0);
  EXPECT_FALSE(signaled);
  EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
}

TEST(TerminalConsole, SettingsComeBackWhenASignalEndsAKeyRead) {
  struct Case {
    const char* name;
    int sig;
    const char* keys;  // typed instead of sending the signal
  };
  const Case cases[] = {
      {"Ctrl-C", SIGINT, "\x03"},
      {"SIGTERM", SIGTERM, nullptr},
      {"SIGHUP", SIGHUP, nullptr},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession s({CONSOLE_PROBE}, dir.path());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor("key? "));
    ASSERT_TRUE(s.waitForSettings(inKeyMode));
    if (c.keys != nullptr) {
      s.type(c.keys);
    } else {
      s.sendSignal(c.sig);
    }
    bool signaled = false;
    EXPECT_EQ(s.wait(&signaled), c.sig);
    EXPECT_TRUE(signaled);
    EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
  }
}

TEST(TerminalConsole, FileBytesNeverReachTheScreenRaw) {
  // A screen clear, a title-setting OSC with its bell, a C1 CSI (0x9B), then
  // e-acute, the euro sign and an unused CP1252 slot.
  const std::string bytes = "A\x1b[2J\x1b]0;t\x07\x9b\xe9\x80\x81";
  const std::string standIn = "\xEF\xBF\xBD";
  struct Case {
    const char* locale;
    std::string shown;
  };
  const Case cases[] = {
      {"LC_ALL=C.UTF-8", "A" + standIn + "[2J" + standIn + "]0;t" + standIn +
                             "\xE2\x80\xBA\xC3\xA9\xE2\x82\xAC" + standIn},
      {"LC_ALL=C", "A?[2J?]0;t??\xe9??"},
  };
  ScopedTempDir dir;
  { std::ofstream(dir.file("tag.bin"), std::ios::binary) << bytes; }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    PtySession s({CONSOLE_PROBE, dir.file("tag.bin")}, dir.path(), {c.locale});
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor("key? "));
    const std::string& out = s.output();
    EXPECT_NE(out.find("file:[" + c.shown + "]\r\n"), std::string::npos)
        << testing::PrintToString(out);
    // The console's own clear goes out raw, and it is the only escape.
    EXPECT_EQ(out.rfind("\x1b[H\x1b[2J", 0), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\x1b'), 2);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    EXPECT_EQ(out.find('\x9b'), std::string::npos);
  }
}
