// The main loop through the real program, its input a pipe.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

const std::string kMenu = kMainMenuScreen;
const std::string kFarewell = kFarewellScreen;

int countMenus(const RunResult& r) {
  int n = 0;
  for (const std::string& s : r.screens) n += s == kMenu;
  return n;
}

}  // namespace

TEST(MainLoop, ChoicesEndOrRedraw) {
  struct Case {
    const char* input;
    int menus;  // main menus drawn before the farewell
  };
  const Case cases[] = {
      {"5\n", 1},
      {"0\n", 1},
      {"x\n", 1},
      {"7\n5\n", 2},
      {"-2\n5\n", 2},
      {"7\n-2\n99999\n0\n", 4},
      {"\n\n  \n5\n", 1},  // empty lines: the read goes on waiting
      // End of input: at the prompt, after a redraw, inside a line.
      {"", 1},
      {"7\n", 2},
      {"7", 2},
      {"\n  ", 1},
  };
  ScopedTempDir home;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    const RunResult r = runQuavrix(home.path(), c.input);
    ASSERT_FALSE(r.signaled);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.screens.size(), static_cast<size_t>(c.menus) + 2);
    EXPECT_EQ(r.screens[0], "");
    for (int i = 1; i <= c.menus; ++i) EXPECT_EQ(r.screens[i], kMenu);
    EXPECT_EQ(r.screens.back(), kFarewell);
  }
}

TEST(MainLoop, RestOfTheChoiceLineIsDiscarded) {
  // Were " 7 and more text" left pending, the next menu would read the 7 and
  // draw itself once more. Command 3's own screens, if any, lie in between.
  ScopedTempDir home;
  const RunResult r = runQuavrix(home.path(), "3 7 and more text\n5\n");
  ASSERT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(countMenus(r), 2);
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_EQ(r.screens[r.screens.size() - 2], kMenu);
  EXPECT_EQ(r.screens.back(), kFarewell);
}
