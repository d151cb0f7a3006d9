// Menu command 1 through the real program, its input a pipe, over real
// temporary trees: the directory prompt (paths with blanks too), the
// subdirectory screen and search mode (no subdirectories, more than the
// table holds), and the individual selection.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "e2e.h"
#include "platform/disk/posix_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

using Screens = std::vector<std::string>;

const std::string kBanner = kBannerText;
const std::string kStars(79, '*');
const std::string kMenu = kMainMenuScreen;
const std::string kFarewell = kFarewellScreen;
const std::string kModeMenu =
    "\n\n\t\t1. Search base directory and subdirectories.\n"
    "\t\t2. Search base directory only.\n"
    "\t\t3. Search subdirectories only.\n"
    "\t\t4. Choose individual directories.\n"
    "\t\t5. Exit back to main menu.\n";
const std::string kChooseQuestion =
    "   Choose a directory to add to your search list by number [ENTER 0 TO "
    "EXIT]:\n";

void makeDir(const std::string& path) {
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

void makeFile(const std::string& path) { writeFile(path, "x"); }

std::string pad(const std::string& text, size_t width) {
  return text.size() >= width ? text
                              : std::string(width - text.size(), ' ') + text;
}

// The start directory with:
//   music/{jazz,pop,rock}, music/rock/live, music/notes.txt
//   six/{a..f}, seven/{a..g}
//   mixed/{.hid/, dir1/, .hfile, file.txt, zz}
class ScopeE2e : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir :
         {"music", "music/jazz", "music/pop", "music/rock", "music/rock/live",
          "six", "seven", "mixed", "mixed/.hid", "mixed/dir1"}) {
      makeDir(home_.file(dir));
    }
    for (const char* sub : {"a", "b", "c", "d", "e", "f"}) {
      makeDir(home_.file(std::string("six/") + sub));
      makeDir(home_.file(std::string("seven/") + sub));
    }
    makeDir(home_.file("seven/g"));
    for (const char* file :
         {"music/notes.txt", "mixed/.hfile", "mixed/file.txt", "mixed/zz"}) {
      makeFile(home_.file(file));
    }
    homeDir_ = dosPathOf(home_.path());
  }

  RunResult run(const std::string& input) {
    RunResult r = runQuavrix(home_.path(), input);
    EXPECT_FALSE(r.signaled);
    EXPECT_EQ(r.status, 0);
    return r;
  }

  std::string prompt() const { return kBanner + promptBody(); }
  std::string promptBody() const {
    return "\tPlease enter directory to search for mp3 files.\n"
           "\tThe current directory is: " +
           homeDir_ +
           "\n"
           "\tMax size: 8 characters per directory. Format: "
           "\"C:\\myDir\\secDir\"\n"
           "\tType in \"exit\" to abort this operation and return to the main "
           "menu.\n\t";
  }
  static std::string question(const std::string& typed) {
    return "\n\n\tYou chose " + typed +
           ".\n\tSearch this directory?\ty\n\tOr try a different one?\tn\n\t";
  }
  static std::string notFound(const std::string& typed) {
    return "\t\t\tERROR ERROR ERROR\n\n\tThe file path you have specified \"" +
           typed + "\" cannot be found.\n\n\t\t\tERROR ERROR ERROR\n\n" +
           kStars + "\n\n";
  }
  // The subdirectory screen of a directory that could not be listed, or of
  // none ("exit"): the count line alone.
  static std::string notListed(const std::string& base) {
    return kBanner + "\tFound 0 subdirectories in \"" + base + "\":\n\n";
  }
  // The subdirectory screen with its names and the mode menu; `line` comes
  // between them.
  static std::string found(const std::string& base,
                           const std::vector<std::string>& names,
                           const std::string& line = "") {
    std::string s = kBanner + "\tFound " + std::to_string(names.size()) +
                    " subdirectories in \"" + base + "\":\n\n";
    for (size_t i = 0; i < names.size(); ++i) {
      s += pad(names[i], 11);
      if ((i + 7) % 6 == 0) s += "\n";
    }
    return s + line + kModeMenu;
  }

  ScopedTempDir home_;
  std::string homeDir_;  // as the program shows it
};

}  // namespace

TEST_F(ScopeE2e, DirectoryPrompt) {
  const std::string music = homeDir_ + "\\music";
  const std::vector<std::string> musicSubs = {"jazz", "pop", "rock"};
  struct Case {
    const char* name;
    std::string input;
    Screens screens;  // after the first main menu
  };
  const Case cases[] = {
      {"exit leaves an empty base directory and no menu",
       "1\nexit\n5\n",
       {prompt(), kBanner, notListed(""), kMenu, kFarewell}},
      {"a missing path and EXIT: error block, prompt below, same screen",
       "1\nnowhere\nEXIT\nexit\n5\n",
       {prompt(), kBanner + notFound("nowhere") + promptBody(),
        kBanner + notFound("EXIT") + promptBody(), kBanner, notListed(""),
        kMenu, kFarewell}},
      // "music" is declined with Y, ".." (from music) with an empty line;
      // "yes" confirms the first word of a line with more.
      {"only a lower-case y confirms; extra words are dropped",
       "1\nmusic\nY\n..\n\nmusic more words\nyes\n5\n5\n",
       {prompt() + question("music"), prompt() + question(".."),
        prompt() + question("music"), kBanner, found(music, musicSubs), kMenu,
        kFarewell}},
      {"a relative path after a declined one resolves from it",
       "1\nmusic\nn\nrock\ny\n5\n5\n",
       {prompt() + question("music"), prompt() + question("rock"), kBanner,
        found(music + "\\rock", {"live"}), kMenu, kFarewell}},
      {"an absolute path stays as typed",
       "1\n" + homeDir_ + "\\MUSIC\ny\n5\n5\n",
       {prompt() + question(homeDir_ + "\\MUSIC"), kBanner,
        found(homeDir_ + "\\MUSIC", musicSubs), kMenu, kFarewell}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run(c.input);
    Screens expected = {"", kMenu};
    expected.insert(expected.end(), c.screens.begin(), c.screens.end());
    EXPECT_EQ(r.screens, expected);
  }
}

// The limit is for the path the program keeps: a long path is taken in its
// 8.3 form when that fits, and is refused only when that does not.
TEST_F(ScopeE2e, TheLimitIsForTheKeptPath) {
  const std::string longName = "A_Rather_Long_Directory_Name_For_Songs";
  makeDir(home_.file(longName));
  std::string deep = "deep";
  makeDir(home_.file(deep));
  for (const char* level : {"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddddd"}) {
    deep += std::string("/") + level;
    makeDir(home_.file(deep));
  }
  const std::string hostLong = home_.file(longName);
  ASSERT_GT(hostLong.size(), 49u);
  const std::string shortLong = dosPathOf(hostLong);
  const std::string deepDos = dosPathOf(home_.file(deep));
  ASSERT_GT(deepDos.size(), 49u);
  const std::string tooLong = kBanner + "\t\t\tERROR ERROR ERROR\n\n" +
                              "\tThe full path of \"" + home_.file(deep) +
                              "\" has " + std::to_string(deepDos.size()) +
                              " characters:\n\t" + deepDos + "\n" +
                              "\tA path may have at most 49 characters.\n\n" +
                              "\t\t\tERROR ERROR ERROR\n\n" + kStars + "\n\n" +
                              promptBody() + question("music");
  struct Case {
    const char* name;
    std::string input;
    Screens screens;  // from the prompt's first screen on
  };
  const Case cases[] = {
      {"50 letters that name nothing",
       "1\n" + std::string(50, 'm') + "\nmusic\ny\n5\n5\n",
       {prompt(),
        kBanner + notFound(std::string(50, 'm')) + promptBody() +
            question("music"),
        kBanner, found(homeDir_ + "\\music", {"jazz", "pop", "rock"})}},
      {"a long path whose 8.3 form fits",
       "1\n" + hostLong + "\ny\n5\n5\n",
       {prompt() + question(hostLong), kBanner, found(shortLong, {})}},
      {"a long path whose 8.3 form does not",
       "1\n" + home_.file(deep) + "\nmusic\ny\n5\n5\n",
       {prompt(), tooLong, kBanner,
        found(homeDir_ + "\\music", {"jazz", "pop", "rock"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run(c.input);
    ASSERT_GE(r.screens.size(), 2 + c.screens.size());
    const Screens shown(r.screens.begin() + 2,
                        r.screens.begin() + 2 + c.screens.size());
    EXPECT_EQ(shown, c.screens);
  }
}

TEST_F(ScopeE2e, SubdirectoryScreen) {
  makeDir(home_.file("many"));
  for (int i = 104; i >= 0; --i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%03d", i % 1000);
    makeDir(home_.file(std::string("many/") + name));
  }
  std::vector<std::string> firstHundred;
  for (int i = 0; i < 100; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%03d", i % 1000);
    firstHundred.push_back(name);
  }
  struct Case {
    const char* dir;
    std::vector<std::string> names;
    std::string line;  // between the names and the mode menu
  };
  const Case cases[] = {
      {"six", {"a", "b", "c", "d", "e", "f"}, ""},
      {"seven", {"a", "b", "c", "d", "e", "f", "g"}, ""},
      {"mixed", {"HID~1", "dir1"}, ""},  // hidden ones listed, files never
      // The rest are counted and said to be left out, on a line of its own.
      {"many", firstHundred,
       "\n\tThis directory has 105 subdirectories; only the first 100 are "
       "searched."},
      // None: the menu all the same, for the directory's own songs.
      {"six\\a", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const RunResult r = run(std::string("1\n") + c.dir + "\ny\n5\n5\n");
    ASSERT_EQ(r.screens.size(), 7u);
    EXPECT_EQ(r.screens[4], found(homeDir_ + "\\" + c.dir, c.names, c.line));
  }
  // The two layouts written out once by hand.
  const RunResult six = run("1\nsix\ny\n5\n5\n");
  ASSERT_EQ(six.screens.size(), 7u);
  EXPECT_NE(six.screens[4].find(
                ":\n\n          a          b          c          d          e"
                "          f\n\n\n\t\t1. Search"),
            std::string::npos);
  const RunResult seven = run("1\nseven\ny\n5\n5\n");
  ASSERT_EQ(seven.screens.size(), 7u);
  EXPECT_NE(seven.screens[4].find("          f\n          g\n\n\t\t1. Search"),
            std::string::npos);
}

// A folder of songs without subfolders (an album) is chosen, given a mode
// and catalogued; one that cannot be listed gets no menu.
TEST_F(ScopeE2e, ABaseDirectoryWithoutSubdirectories) {
  makeDir(home_.file("album"));
  makeFile(home_.file("album/ONE.MP3"));
  makeFile(home_.file("album/TWO.MP3"));
  const std::string album = homeDir_ + "\\album";
  const RunResult r = run("1\nalbum\ny\n2\n2\n5\n");
  ASSERT_EQ(r.screens.size(), 10u);
  EXPECT_EQ(r.screens[4], found(album, {}));
  EXPECT_NE(r.screens[7].find("Number of files processed in " + album + ": 2"),
            std::string::npos)
      << r.screens[7];

  // Entered but not readable: as root every directory is readable.
  if (geteuid() == 0) return;
  makeDir(home_.file("closed"));
  ASSERT_EQ(chmod(home_.file("closed").c_str(), 0111), 0);
  const RunResult closed = run("1\nclosed\ny\n5\n");
  chmod(home_.file("closed").c_str(), 0755);
  ASSERT_EQ(closed.screens.size(), 7u);
  EXPECT_EQ(closed.screens[4], notListed(homeDir_ + "\\closed"));
  EXPECT_EQ(closed.screens[5], kMenu);
}

// A path with blanks, typed whole: tried as one once its first word is not
// found, and kept as the 8.3 path, which the catalogue needs.
TEST_F(ScopeE2e, APathWithBlanks) {
  makeDir(home_.file("music/The Midnight Owls"));
  makeFile(home_.file("music/The Midnight Owls/SONG.MP3"));
  const std::string owls =
      homeDir_ + "\\music\\" +
      PosixDisk(home_.file("music/The Midnight Owls"))
          .getCurDir()
          .substr(PosixDisk(home_.file("music")).getCurDir().size() + 1);
  ASSERT_EQ(owls.find(' '), std::string::npos);
  const std::string typed = homeDir_ + "\\music\\The Midnight Owls";
  const RunResult r = run("1\n" + typed + "  \ny\n2\n2\n5\n");
  ASSERT_EQ(r.screens.size(), 10u);
  EXPECT_EQ(r.screens[2], prompt() + question(typed));
  EXPECT_EQ(r.screens[4], found(owls, {}));
  EXPECT_NE(r.screens[7].find("Number of files processed in " + owls + ": 1"),
            std::string::npos)
      << r.screens[7];
  // Not found as a whole either: the first word is named, as before.
  const RunResult missing = run("1\nThe Midnight Owls\nexit\n5\n");
  ASSERT_GE(missing.screens.size(), 4u);
  EXPECT_EQ(missing.screens[3], kBanner + notFound("The") + promptBody());
}

TEST_F(ScopeE2e, SearchModeReplyAndWhatFollows) {
  struct Case {
    const char* reply;
    Screens after;  // the screens after the subdirectory screen
  };
  const Case cases[] = {
      // The next line reaches the main menu: 7 redraws it, 5 ends.
      {"1\n7\n5\n", {kMenu, kMenu, kFarewell}},
      {"2\n7\n5\n", {kMenu, kMenu, kFarewell}},
      {"3\n7\n5\n", {kMenu, kMenu, kFarewell}},
      {"5\n7\n5\n", {kMenu, kMenu, kFarewell}},
      {"9\n7\n5\n", {kMenu, kMenu, kFarewell}},
      {"-1\n7\n5\n", {kMenu, kMenu, kFarewell}},
      // No number: the main menu reads the same text and ends the run.
      {"x\n7\n5\n", {kMenu, kFarewell}},
      // The rest of the line is not dropped: the menu takes the 7 at once.
      {"1 7\n0\n", {kMenu, kMenu, kFarewell}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const RunResult r = run(std::string("1\nsix\ny\n") + c.reply);
    Screens expected = {
        "", kMenu, prompt() + question("six"), kBanner,
        found(homeDir_ + "\\six", {"a", "b", "c", "d", "e", "f"})};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(r.screens, expected);
  }
}

TEST_F(ScopeE2e, IndividualSelection) {
  const std::string music = homeDir_ + "\\music";
  // music holds jazz, pop and rock: numbers 2, 3 and 4 on the screen.
  struct Case {
    const char* name;
    std::string picks;  // the lines typed, then the key
    int passes;
    std::string finalList;
  };
  const Case cases[] = {
      {"0 at once", "0\nk", 1, ""},
      {"1 is the base directory, as a full path", "1\n0\nk", 2,
       " 1 " + music + "\n"},
      {"3 is the second subdirectory; duplicates and strays ignored",
       "3\n3\n9\n-1\n0\nk", 5, " 1 pop\n"},
      {"ends after as many picks as subdirectories, numbered in pick order",
       "4 junk\n2\n1\nk", 3, " 1 rock\n 2 jazz\n 3 " + music + "\n"},
      {"no number in the first pass counts as 1", "none\n0\nk", 2,
       " 1 " + music + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run("1\nmusic\ny\n4\n" + c.picks + "5\n");
    ASSERT_EQ(r.screens.size(), static_cast<size_t>(5 + c.passes + 3));
    EXPECT_EQ(r.screens[5],
              kBanner + "  1. " + music +
                  "\n  2.      jazz     3.       pop     4.      rock   "
                  "\n   You have chosen 0 directories.\n" +
                  kChooseQuestion);
    EXPECT_EQ(r.screens[5 + c.passes],
              kBanner + "You have chosen these directories to search:\n\n" +
                  c.finalList + "\nPress any key to continue...\n");
    // The key is taken alone: the 5 after it reaches the main menu.
    EXPECT_EQ(r.screens[6 + c.passes], kMenu);
    EXPECT_EQ(r.screens.back(), kFarewell);
  }
}
