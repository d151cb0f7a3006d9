// The main loop in a pseudo-terminal: typed lines are echoed, and the
// terminal is left as it was found however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"

TEST(MainLoopTerminal, EchoesTheChoiceAndLeavesTheTerminalAsFound) {
  struct Case {
    const char* keys;  // typed at the second menu
    bool farewell;
    int status;  // exit status, or the signal
    bool signaled;
  };
  const Case cases[] = {
      {"5\r", true, 0, false},
      {"\x04", true, 0, false},  // Ctrl-D: end of input
      {"\x03", false, SIGINT, true},
  };
  ScopedTempDir home;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    PtySession s({quavrixPath()}, home.path());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor("5. Exit.\r\n\r\n\t"));
    s.type("7\r");
    ASSERT_TRUE(s.waitFor("7\r\n\x1b[H\x1b[2J"));  // the echo, then a redraw
    ASSERT_TRUE(s.waitFor("5. Exit.\r\n\r\n\t"));
    s.type(c.keys);
    if (c.farewell) {
      EXPECT_TRUE(s.waitFor("\tGoodbye.\r\n"));
    }
    bool signaled = false;
    EXPECT_EQ(s.wait(&signaled), c.status);
    EXPECT_EQ(signaled, c.signaled);
    EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
  }
}
