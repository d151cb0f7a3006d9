/*
 * Drives getSubInfo with scripted replies and checks the returned mode, the screen text and the
 * input left over. A Table holds the names, and a ScopedConsole must put the FakeConsole in use
 * before the call, as getSubInfo takes no console argument. Expected screens are joined from
 * kBanner, the padded names and kModeMenu.
 */
#include "scope/search_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

namespace {

const std::string kStars(79, '*');
const std::string kBanner =
    std::string(FakeConsole::kClear) + kStars + "\n*" + std::string(24, ' ') +
    "Quavrix" + std::string(33, ' ') + "version 0.09 *\n" + kStars + "\n\n";

// The two leading line ends close a partial row of names and leave a blank line; after a full row,
// which ends itself, they give two blank lines.
const std::string kModeMenu =
    "\n\n\t\t1. Search base directory and subdirectories.\n"
    "\t\t2. Search base directory only.\n"
    "\t\t3. Search subdirectories only.\n"
    "\t\t4. Choose individual directories.\n"
    "\t\t5. Exit back to main menu.\n";

struct Table {
  char subs[kMaxSubs][kSubNameSize] = {};
  explicit Table(int n) {
    for (int i = 0; i < n; ++i) {
      const std::string name = "D" + std::to_string(i);
      name.copy(subs[i], kSubNameSize - 1);
    }
  }
};

// Matches the %11s of the screen. A name may have at most 11 characters, or the unsigned
// subtraction wraps.
std::string pad11(const std::string& name) {
  return std::string(11 - name.size(), ' ') + name;
}

}  // namespace

TEST(GetSubInfo, SixNamesToALineAndNoLineEndAfterAPartialOne) {
  struct Case {
    int count;
    std::string names;
  };
  // A row ends where (i + 7) % 6 is 0, first at i = 5: six names close their row, and the seventh
  // starts one that stays open.
  const Case cases[] = {
      {1, pad11("D0")},
      {6, pad11("D0") + pad11("D1") + pad11("D2") + pad11("D3") + pad11("D4") +
              pad11("D5") + "\n"},
      {7, pad11("D0") + pad11("D1") + pad11("D2") + pad11("D3") + pad11("D4") +
              pad11("D5") + "\n" + pad11("D6")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Table table(c.count);
    FakeConsole con("2\n");
    ScopedConsole use(&con);
    EXPECT_EQ(getSubInfo(c.count, "C:\\MUSIC", table.subs), 2);
    EXPECT_EQ(con.output(), kBanner + "\tFound " + std::to_string(c.count) +
                                " subdirectories in \"C:\\MUSIC\":\n\n" +
                                c.names + kModeMenu);
  }
}

TEST(GetSubInfo, ReplyBecomesTheModeAndTheRestStaysPending) {
  struct Case {
    const char* script;
    int16_t mode;
    const char* nextWord;  // what the next read of the typed line gets
  };
  // An empty line and leading blanks are skipped before a number, so in the case with 1 3 the mode
  // is 1 and 3 stays unread. The word yes is no number: the mode keeps its initial 0 and the word
  // is still there to read.
  const Case cases[] = {
      {"1\nnext\n", 1, "next"},   {"2\nnext\n", 2, "next"},
      {"3\nnext\n", 3, "next"},   {"4\nnext\n", 4, "next"},
      {"5\nnext\n", 0, "next"},   {"9\nnext\n", 9, "next"},
      {"-1\nnext\n", -1, "next"}, {"\n  1 3\n", 1, "3"},
      {"yes\nnext\n", 0, "yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Table table(2);
    FakeConsole con(c.script);
    ScopedConsole use(&con);
    EXPECT_EQ(getSubInfo(2, "C:\\M", table.subs), c.mode);
    char word[16];
    con.readWord(word, sizeof word);
    EXPECT_STREQ(word, c.nextWord);
  }
}

TEST(GetSubInfo, DiscardsPendingInputBeforeDrawing) {
  Table table(2);
  // Reading junk leaves 3 on a started line. As 3 is itself a mode, a result of 4 shows that the
  // rest of that line was dropped.
  FakeConsole con("junk 3\n4\n");
  ScopedConsole use(&con);
  char word[8];
  con.readWord(word, sizeof word);
  EXPECT_EQ(getSubInfo(2, "C:\\M", table.subs), 4);
}

TEST(GetSubInfo, NoMenuWhenTheBaseDirectoryWasNotListed) {
  Table table(0);
  FakeConsole con("3\n");
  ScopedConsole use(&con);
  // The default listing does not count as listed, so the call returns before reading a number and
  // the reply stays pending.
  EXPECT_EQ(getSubInfo(0, "", table.subs), 0);
  EXPECT_EQ(con.output(), kBanner + "\tFound 0 subdirectories in \"\":\n\n");
  EXPECT_EQ(con.pending(), "3\n");
}

TEST(GetSubInfo, ListedWithoutSubdirectoriesTheMenuStill) {
  Table table(0);
  FakeConsole con("2\n");
  ScopedConsole use(&con);
  SubsListing listing;
  listing.listed = true;
  EXPECT_EQ(getSubInfo(0, "C:\\ALBUM", table.subs, listing), 2);
  EXPECT_EQ(
      con.output(),
      kBanner + "\tFound 0 subdirectories in \"C:\\ALBUM\":\n\n" + kModeMenu);
}

TEST(GetSubInfo, SaysHowManyWereFoundWhenTheTableIsFull) {
  struct Case {
    int32_t numFound;
    std::string line;  // between the names and the menu
  } cases[] = {
      {100, ""},
      {120,
       "\n\tThis directory has 120 subdirectories; only the first 100 are "
       "searched."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numFound);
    // 100 names make 16 full rows and 4 names over, so the notice for 120 needs a line end in
    // front; with 100 found there is no notice.
    Table table(kMaxSubs);
    std::string names;
    for (int i = 0; i < kMaxSubs; ++i) {
      names += pad11("D" + std::to_string(i));
      if ((i + 7) % 6 == 0) names += "\n";
    }
    FakeConsole con("1\n");
    ScopedConsole use(&con);
    SubsListing listing;
    listing.listed = true;
    listing.numFound = c.numFound;
    EXPECT_EQ(getSubInfo(kMaxSubs, "C:\\M", table.subs, listing), 1);
    EXPECT_EQ(con.output(), kBanner +
                                "\tFound 100 subdirectories in \"C:\\M\":\n\n" +
                                names + c.line + kModeMenu);
  }
}
