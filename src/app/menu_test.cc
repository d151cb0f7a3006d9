/*
 * Compares the menu's screens with their exact text, and the number mainMenu returns with the line
 * typed. Each test case installs its own fake console, so neither output nor unread input carries
 * over to the next.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

namespace {

const std::string kStars(79, '*');
// The title row is as wide as the rows of stars, 1 + 24 + 7 + 33 + 14 = 79, so a longer version
// text needs fewer blanks.
const std::string kBanner = kStars + "\n*" + std::string(24, ' ') + "Quavrix" +
                            std::string(33, ' ') + "version 0.09 *\n" + kStars +
                            "\n\n";

}  // namespace

TEST(Menu, BannerIsExact) {
  FakeConsole con;
  ScopedConsole use(&con);
  printHeader();
  EXPECT_EQ(con.output(), std::string(FakeConsole::kClear) + kBanner);
}

TEST(Menu, ScreenAndChoices) {
  struct Case {
    const char* script;
    int16_t choice;
    const char* pending;
  };
  // Exit and a word that is no number both give 0, while 7 and -2 come back as typed, so the
  // caller must handle numbers off the menu. Blank lines are skipped and the rest of the answering
  // line is dropped.
  const Case cases[] = {
      {"5\n", 0, ""},       {"0\n", 0, ""},   {"x\n", 0, ""},
      {"7\n", 7, ""},       {"-2\n", -2, ""}, {"\n\n3 and more\nz", 3, "z"},
      {"1\n2\n", 1, "2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FakeConsole con(c.script);
    ScopedConsole use(&con);
    EXPECT_EQ(mainMenu(), c.choice);
    EXPECT_EQ(con.pending(), c.pending);
    EXPECT_EQ(con.output(),
              std::string(FakeConsole::kClear) + kBanner +
                  "\t\tMAIN MENU\n\n\t1. Choose a directory to search.\n"
                  "\t2. Load data from MP3 files.\n"
                  "\t3. View data from MP3 files.\n\t4. Save QVX file.\n"
                  "\t5. Exit.\n\n\t");
  }
}

TEST(Menu, FarewellIsExact) {
  FakeConsole con;
  ScopedConsole use(&con);
  exitMessage();
  EXPECT_EQ(con.output(), std::string(FakeConsole::kClear) + kBanner +
                              "\n\n\tThanks for using Quavrix.\n"
                              "\tThis program is now terminated.\n\n"
                              "\tGoodbye.\n");
}
