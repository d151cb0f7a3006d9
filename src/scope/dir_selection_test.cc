/*
 * Runs chooseDirs against scripted console input and checks the stored picks, the screens drawn
 * and the input left unread. A Table supplies the subdirectory names, and a ScopedConsole puts the
 * FakeConsole in use before the call. Scripts hold one reply for each pass and then the key that
 * the closing screen waits for.
 */
#include "scope/dir_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

namespace {

struct Table {
  char subs[kMaxSubs][kSubNameSize] = {};
  explicit Table(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string name = "SUB" + std::to_string(i + 1);
      // copy writes no terminator; the zeroed array and the last byte held back end the name.
      name.copy(subs[i], kSubNameSize - 1);
    }
  }
};

const char kQuestion[] =
    "   Choose a directory to add to your search list by number [ENTER 0 TO "
    "EXIT]:\n";

}  // namespace

TEST(ChooseDirs, PicksInOrderWithoutDuplicates) {
  struct Case {
    const char* name;
    int numSubs;
    const char* script;  // the picks, then the key for the final screen
    std::vector<int16_t> picks;
    const char* finalList;
    int passes;
  };
  // With three subdirectories the valid numbers are 1 to 4, stored less one. In 3, 3, 5, -1, 1, 0
  // the first 3 stores 2, the second is a duplicate, 5 and -1 are out of range, 1 stores 0, and 0
  // ends it: six passes. In 4, 2, 1 no 0 is needed, as the third pick makes numSelect + 1 exceed
  // 3.
  const Case cases[] = {
      {"zero at once", 3, "0\nk", {}, "", 1},
      {"base directory", 3, "1\n0\nk", {0}, " 1 C:\\MUSIC\n", 2},
      {"second subdirectory", 3, "3\n0\nk", {2}, " 1 SUB2\n", 2},
      {"duplicate and out of range ignored",
       3,
       "3\n3\n5\n-1\n1\n0\nk",
       {2, 0},
       " 1 SUB2\n 2 C:\\MUSIC\n",
       6},
      {"ends by itself after as many picks as subdirectories",
       3,
       "4 junk\n2\n1\nk",
       {3, 1, 0},
       " 1 SUB3\n 2 SUB1\n 3 C:\\MUSIC\n",
       3},
      {"one subdirectory: first pick ends it", 1, "2\nk", {1}, " 1 SUB1\n", 1},
      {"no number first counts as 1, later repeats",
       3,
       "x\ny\n0\nk",
       {0},
       " 1 C:\\MUSIC\n",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table(c.numSubs);
    FakeConsole con(c.script);
    ScopedConsole use(&con);
    int16_t mySelect[kMaxSubs] = {};
    const int16_t numSelect =
        chooseDirs(c.numSubs, "C:\\MUSIC", table.subs, mySelect);
    ASSERT_EQ(numSelect, static_cast<int16_t>(c.picks.size()));
    EXPECT_EQ(std::vector<int16_t>(mySelect, mySelect + numSelect), c.picks);
    EXPECT_EQ(con.pending(), "");  // the key was read
    const std::vector<std::string> screens = con.screens();
    // One piece before the first clear, one for each pass and one for the final list.
    ASSERT_EQ(screens.size(), static_cast<size_t>(c.passes + 2));
    const std::string& last = screens.back();
    const std::string title =
        "You have chosen these directories to search:\n\n";
    ASSERT_NE(last.find(title), std::string::npos);
    EXPECT_EQ(last.substr(last.find(title) + title.size()),
              std::string(c.finalList) + "\nPress any key to continue...\n");
  }
}

TEST(ChooseDirs, SelectionScreenLayout) {
  Table table(5);
  FakeConsole con("2\n0\nk");
  ScopedConsole use(&con);
  int16_t mySelect[kMaxSubs] = {};
  chooseDirs(5, "C:\\M", table.subs, mySelect);
  const std::vector<std::string> screens = con.screens();
  ASSERT_GE(screens.size(), 3u);
  // Names are padded to nine and followed by three blanks. The fourth ends its row; the fifth does
  // not, so the line end in front of the count closes that row.
  const std::string body =
      "  1.      C:\\M\n"
      "  2.      SUB1     3.      SUB2     4.      SUB3     5.      SUB4   \n"
      "  6.      SUB5   \n   You have chosen 0 directories.\n" +
      std::string(kQuestion);
  EXPECT_EQ(screens[1].substr(screens[1].size() - body.size()), body);
  EXPECT_NE(screens[2].find("\n   You have chosen 1 directories.\n"),
            std::string::npos);
}

TEST(ChooseDirs, LongBaseDirectoryIsPrintedWhole) {
  Table table(4);
  FakeConsole con("0\nk");
  ScopedConsole use(&con);
  int16_t mySelect[kMaxSubs] = {};
  chooseDirs(4, "C:\\MUSIC\\ROCK\\OLD", table.subs, mySelect);
  // Nine is the least width, not a limit, so all 17 characters of the path appear.
  EXPECT_NE(con.output().find("  1. C:\\MUSIC\\ROCK\\OLD\n"
                              "  2.      SUB1     3.      SUB2     4.      "
                              "SUB3     5.      SUB4   \n\n   You have"),
            std::string::npos);
}

TEST(ChooseDirs, DiscardsPendingInputBeforeAndAfter) {
  Table table(2);
  // The pending "9" must not be taken as a pick; the line after the key is
  // left for the next screen.
  FakeConsole con("junk 9\n2\n0\nkmore\n");
  ScopedConsole use(&con);
  char word[8];
  // Takes junk and leaves the 9 on a started line for chooseDirs to drop.
  con.readWord(word, sizeof word);
  int16_t mySelect[kMaxSubs] = {};
  EXPECT_EQ(chooseDirs(2, "C:\\M", table.subs, mySelect), 1);
  EXPECT_EQ(mySelect[0], 1);
  EXPECT_EQ(con.pending(), "more\n");
}
