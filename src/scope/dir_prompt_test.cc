/*
 * Checks getDirInfo by feeding it typed lines and comparing the returned path, the current
 * directory and the screen text. The fixture makes real directories in a temporary directory and
 * puts a PosixDisk over them; a case then goes back to base_, installs a FakeConsole with its
 * script and makes one call. Going back matters because getDirInfo leaves the directory it entered
 * current, even after a decline. FaultDisk wraps the same disk where entering a directory has to
 * fail. Expected screens are pieced together from kScreen, prompt(), question() and notFound().
 */
#include "scope/dir_prompt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "catalogue/catalogue_file.h"
#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

const std::string kStars(79, '*');
// The title line is as wide as the stars: 1 + 24 + 7 + 33 + 14 = 79 characters.
const std::string kScreen =  // a cleared screen and its banner
    std::string(FakeConsole::kClear) + kStars + "\n*" + std::string(24, ' ') +
    "Quavrix" + std::string(33, ' ') + "version 0.09 *\n" + kStars + "\n\n";

// Shows the `home` argument, here C:\HOME, and not the current directory, so the text stays the
// same after a typed path has changed that.
std::string prompt() {
  return "\tPlease enter directory to search for mp3 files.\n"
         "\tThe current directory is: C:\\HOME\n"
         "\tMax size: 8 characters per directory. Format: "
         "\"C:\\myDir\\secDir\"\n"
         "\tType in \"exit\" to abort this operation and return to the main "
         "menu.\n\t";
}

// Begins with a cleared screen, but the next prompt follows without another clear, so an
// expectation adds prompt() alone after it.
std::string notFound(const std::string& typed) {
  return kScreen + "\t\t\tERROR ERROR ERROR\n\n" +
         "\tThe file path you have specified \"" + typed +
         "\" cannot be found.\n\n" + "\t\t\tERROR ERROR ERROR\n\n" + kStars +
         "\n\n";
}

std::string question(const std::string& typed) {
  return "\n\n\tYou chose " + typed +
         ".\n\tSearch this directory?\ty\n\tOr try a different one?\tn\n\t";
}

// tmp/music/rock, and a chain of five 8-character levels under tmp/deep.
class GetDirInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(tmp_.file("music").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp_.file("music/rock").c_str(), 0755), 0);
    std::string deep = tmp_.file("deep");
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    // Plain names of eight letters are their own 8.3 form, so the length of the full path can be
    // computed from what is typed.
    for (const char* level :
         {"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddddd", "eeeeeeee"}) {
      deep += std::string("/") + level;
      ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    // getCurDir gives no drive or leading backslash, so both are put in front. It is read here
    // before a test moves the disk elsewhere.
    base_ = "C:\\" + disk_.getCurDir();
  }

  // The order of these members counts: the disk needs the directory's path and ScopedDisk the
  // disk's address, and destruction in reverse order removes the directory last.
  ScopedTempDir tmp_;
  PosixDisk disk_{tmp_.path()};
  ScopedDisk useDisk_{&disk_};
  std::string base_;  // the temporary directory as a full DOS path
};

}  // namespace

TEST_F(GetDirInfoTest, ConfirmsDeclinesAndAborts) {
  const std::string music = base_ + "\\music";
  // The directory on the disk is called music, so the capitals show whether the typed spelling was
  // kept, while curDir has the real name.
  const std::string typedMusic = base_ + "\\MUSIC";  // absolute, as typed
  struct Case {
    const char* name;
    std::string script;
    std::string dirInfo;
    std::string curDir;  // full DOS path afterwards
    std::string output;
  };
  // The decline case in steps: Y is not taken for y, so music is declined but stays current; rock
  // then resolves to music\rock, the empty line declines that too, and exit empties dirInfo while
  // music\rock stays current. In the root case the dot resolves from C:\, where the declined
  // backslash led.
  const Case cases[] = {
      {"exit", "exit\n", "", base_, kScreen + prompt() + kScreen},
      {"relative path, yes confirms", "music more words\nyes\n", music, music,
       kScreen + prompt() + question("music") + kScreen},
      {"absolute path stays as typed", typedMusic + "\ny\n", typedMusic, music,
       kScreen + prompt() + question(typedMusic) + kScreen},
      {"Y and an empty line decline; the directory stays current",
       "music\nY\nrock\n\nexit\n", "", music + "\\rock",
       kScreen + prompt() + question("music") + kScreen + prompt() +
           question("rock") + kScreen + prompt() + kScreen},
      {"relative path after a declined one resolves from it",
       "music\nn\nrock\ny\n", music + "\\rock", music + "\\rock",
       kScreen + prompt() + question("music") + kScreen + prompt() +
           question("rock") + kScreen},
      {"EXIT is a name; the error block stays on the screen",
       "EXIT\nnowhere\nexit\n", "", base_,
       kScreen + prompt() + notFound("EXIT") + prompt() + notFound("nowhere") +
           prompt() + kScreen},
      {"the root as a relative path", "\\\nn\n.\ny\n", "C:\\", "C:\\",
       kScreen + prompt() + question("\\") + kScreen + prompt() +
           question(".") + kScreen},
      {"drive and relative path", "C:music\ny\n", music, music,
       kScreen + prompt() + question("C:music") + kScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(disk_.changeDir(base_.c_str()));
    FakeConsole con(c.script);
    ScopedConsole use(&con);
    char dirInfo[kBaseDirSize];
    // Filled with x so that the empty string expected after exit must come from getDirInfo, not
    // from a buffer that happened to start with zero.
    std::memset(dirInfo, 'x', sizeof dirInfo);
    EXPECT_EQ(getDirInfo(dirInfo, "C:\\HOME"), 0);
    EXPECT_EQ(std::string(dirInfo), c.dirInfo);
    EXPECT_EQ("C:\\" + disk_.getCurDir(), c.curDir);
    EXPECT_EQ(con.output(), c.output);
    EXPECT_EQ(con.pending(), "");
  }
}

TEST_F(GetDirInfoTest, RefusesPathsBeyondTheBuffer) {
  struct Case {
    const char* name;
    std::string typed;
    std::string message;  // a line of the refusal
  };
  const std::string deep =  // 49 characters as typed, more when made full
      "deep\\aaaaaaaa\\bbbbbbbb\\cccccccc\\dddddddd\\eeeeeeee";
  // 4 for deep and 5 * 9 for the levels with their backslashes. The path as typed just meets the
  // limit of 49; base_ and a backslash in front put it over.
  ASSERT_EQ(deep.size(), 49u);
  const Case cases[] = {
      {"typed word beyond any host path", std::string(5000, 'b'),
       "\tThe file path you have typed has 5000 characters.\n"},
      // The limit is for the path kept, however it was typed.
      {"absolute path whose 8.3 form is too long", base_ + "\\" + deep,
       "\tThe full path of \"" + base_ + "\\" + deep + "\" has " +
           std::to_string(base_.size() + 1 + deep.size()) + " characters:\n"},
      {"relative path whose full form is too long", deep,
       "\tThe full path of \"" + deep + "\" has " +
           std::to_string(base_.size() + 1 + deep.size()) + " characters:\n\t" +
           base_ +
           "\\deep\\aaaaaaaa\\bbbbbbbb\\cccccccc"
           "\\dddddddd\\eeeeeeee\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(disk_.changeDir(base_.c_str()));
    // After the refusal the prompt comes again, and a relative path still
    // resolves from where it did before.
    FakeConsole con(c.typed + "\nmusic\ny\n");
    ScopedConsole use(&con);
    // Guard bytes around the buffer catch any write beyond it.
    char guarded[kBaseDirSize + 16];
    std::memset(guarded, '#', sizeof guarded);
    char* dirInfo = guarded + 8;
    getDirInfo(dirInfo, "C:\\HOME");
    // music exists directly under base_, so reaching it by its bare name shows that no refused
    // directory stayed current.
    EXPECT_EQ(std::string(dirInfo), base_ + "\\music");
    EXPECT_EQ(std::string(guarded, 8), std::string(8, '#'));
    EXPECT_EQ(std::string(dirInfo + kBaseDirSize, 8), std::string(8, '#'));
    const std::vector<std::string> screens = con.screens();
    // An empty piece before the first clear, the first prompt, the refusal with the second prompt
    // and its question, and the closing screen.
    ASSERT_EQ(screens.size(), 4u);
    const std::string& refusal = screens[2];
    // The pieces leave out the clear sequence, so the error block starts at the banner's length
    // without it.
    EXPECT_EQ(refusal.find("\t\t\tERROR ERROR ERROR\n\n"),
              kScreen.size() - std::strlen(FakeConsole::kClear));
    EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\tA path may have at most 49 characters.\n\n"),
              std::string::npos);
    const std::string tail = prompt() + question("music");
    ASSERT_GE(refusal.size(), tail.size());
    EXPECT_EQ(refusal.substr(refusal.size() - tail.size()), tail);
  }
}

TEST_F(GetDirInfoTest, TriesTheWholeLineForANameWithBlanks) {
  ASSERT_EQ(mkdir(tmp_.file("music/The Midnight Owls").c_str(), 0755), 0);
  // Entering the directory and asking for its name gives the 8.3 form the disk chose, so the test
  // does not depend on how that form is made up.
  ASSERT_TRUE(disk_.changeDir((base_ + "\\music\\The Midnight Owls").c_str()));
  // The directory's absolute DOS path, of 8.3 names.
  const std::string owls = "C:\\" + disk_.getCurDir();
  ASSERT_EQ(owls.find(' '), std::string::npos);
  const std::string music = base_ + "\\music";
  struct Case {
    const char* name;
    std::string script;
    std::string dirInfo;
    std::string curDir;
    std::string output;
  };
  // From base_, The Midnight Owls matches neither as a word nor as a whole line, as the directory
  // lies in music; hence the not-found message. With music and a blank in front, the first word is
  // found and wins over the rest.
  const Case cases[] = {
      {"absolute, trailing blanks dropped",
       base_ + "\\music\\The Midnight Owls \t \ny\n", owls, owls,
       kScreen + prompt() + question(base_ + "\\music\\The Midnight Owls") +
           kScreen},
      {"relative, with slashes", "music/The Midnight Owls\ny\n", owls, owls,
       kScreen + prompt() + question("music/The Midnight Owls") + kScreen},
      // Found as a word, the rest of the line is dropped as before.
      {"the word first", "music The Midnight Owls\ny\n", music, music,
       kScreen + prompt() + question("music") + kScreen},
      // Neither found: the message names the word, as before.
      {"not found", "The Midnight Owls\nexit\n", "", base_,
       kScreen + prompt() + notFound("The") + prompt() + kScreen},
      // Declined, the directory stays current as any other does.
      {"declined", "music/The Midnight Owls\nn\nexit\n", "", owls,
       kScreen + prompt() + question("music/The Midnight Owls") + kScreen +
           prompt() + kScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(disk_.changeDir(base_.c_str()));
    FakeConsole con(c.script);
    ScopedConsole use(&con);
    char dirInfo[kBaseDirSize];
    EXPECT_EQ(getDirInfo(dirInfo, "C:\\HOME"), 0);
    EXPECT_EQ(std::string(dirInfo), c.dirInfo);
    EXPECT_EQ("C:\\" + disk_.getCurDir(), c.curDir);
    EXPECT_EQ(con.output(), c.output);
    EXPECT_EQ(con.pending(), "");
  }
}

// The limit holds for the 8.3 path kept, on every way of typing; a path
// pasted in quotes is taken without them; a typed path is echoed as typed.
TEST_F(GetDirInfoTest, KeepsTheShortFormOfALongOrQuotedPath) {
  const std::string longName = "A_Rather_Long_Directory_Name_For_Songs";
  ASSERT_EQ(mkdir(tmp_.file(longName).c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp_.file("music/The Midnight Owls").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp_.file("music/It's Here").c_str(), 0755), 0);
  // The two escapes are one letter in UTF-8. A hex escape runs on over any hex digits that follow;
  // the t ends this one.
  ASSERT_EQ(mkdir(tmp_.file("music/Les \xC3\x89toiles").c_str(), 0755), 0);
  // Leaves `dir` current, so it is given absolute paths and the loop below goes back to base_.
  // ASSERT_TRUE would not compile in a lambda that returns a value.
  auto shortForm = [&](const std::string& dir) {
    EXPECT_TRUE(disk_.changeDir(dir.c_str())) << dir;
    return "C:\\" + disk_.getCurDir();
  };
  const std::string longShort = shortForm(base_ + "\\" + longName);
  const std::string owls = shortForm(base_ + "\\music\\The Midnight Owls");
  const std::string its = shortForm(base_ + "\\music\\It's Here");
  const std::string stars = shortForm(base_ + "\\music\\Les \xC3\x89toiles");
  const std::string hostLong = tmp_.file(longName);
  // Without this the long host path could fit the buffer after all, and its case would prove
  // nothing about the limit.
  ASSERT_GT(hostLong.size(), kBaseDirSize - 1);
  const std::string fifty(50, 'a');
  struct Case {
    const char* name;
    std::string typed;   // the line typed
    std::string echoed;  // in "You chose ...", or in the not-found block
    std::string dirInfo;
  };
  // The case with a quote inside follows the shell: the quoting is closed, \' gives a bare quote
  // and the quoting opens again, which leaves It's Here. The double-quoted short path is kept as
  // typed because it is absolute, has no blank and fits. Fifty letters are one over the limit, yet
  // are reported as not found, since no directory was reached whose kept path could be measured.
  const Case cases[] = {
      {"long host path, no blank", hostLong, hostLong, longShort},
      {"long DOS path, no blank", base_ + "\\" + longName,
       base_ + "\\" + longName, longShort},
      {"double quotes, blanks", "\"" + base_ + "\\music\\The Midnight Owls\"",
       base_ + "\\music\\The Midnight Owls", owls},
      {"double quotes, short and absolute: kept as typed",
       "\"" + base_ + "\\music\"", base_ + "\\music", base_ + "\\music"},
      {"single quotes from a terminal",
       "'" + tmp_.file("music/The Midnight Owls") + "' ",
       tmp_.file("music/The Midnight Owls"), owls},
      {"single quotes around a quote", "'music/It'\\''s Here'",
       "music/It's Here", its},
      {"letters beyond ASCII, echoed as typed", "music/Les \xC3\x89toiles",
       "music/Les \xC3\x89toiles", stars},
      {"50 letters that name nothing", fifty, fifty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(disk_.changeDir(base_.c_str()));
    // When the path is not found, y is read as another path and fails too; exit then ends the
    // loop. The output so holds a second error block, and the check below searches it instead of
    // comparing it whole.
    FakeConsole con(c.typed + "\ny\n" + (c.dirInfo.empty() ? "exit\n" : ""));
    ScopedConsole use(&con);
    char dirInfo[kBaseDirSize];
    getDirInfo(dirInfo, "C:\\HOME");
    EXPECT_EQ(std::string(dirInfo), c.dirInfo);
    if (c.dirInfo.empty()) {
      EXPECT_NE(con.output().find(notFound(c.echoed)), std::string::npos)
          << con.output();
    } else {
      EXPECT_EQ(con.output(),
                kScreen + prompt() + question(c.echoed) + kScreen);
      EXPECT_EQ("C:\\" + disk_.getCurDir(), c.dirInfo);
    }
  }
}

// The way back from a refused path can fail only when the directory it was
// typed from went away meanwhile: the start directory is then current, not
// the refused one, from which the next relative path would be resolved.
// "cannot be found" only for what is not there; a directory that is there
// but cannot be entered is said with the reason.
TEST_F(GetDirInfoTest, ADirectoryThatCannotBeEnteredIsSaidWithTheReason) {
  struct Case {
    PlatformError error;
    std::string words;
  };
  const Case cases[] = {
      {PlatformError::kNotFound, "\" cannot be found.\n\n"},
      {PlatformError::kNotDirectory, "\" cannot be found.\n\n"},
      {PlatformError::kNoAccess,
       "\" cannot be entered: permission denied.\n\n"},
      {PlatformError::kNoHandles,
       "\" cannot be entered: too many files are open.\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ASSERT_TRUE(disk_.changeDir(base_.c_str()));
    // Put in use for this pass only. The changeDir above goes to disk_ itself, so the fault cannot
    // touch it.
    FaultDisk faulty(&disk_);
    faulty.unenterable = {"music"};
    faulty.error = c.error;
    ScopedDisk useFaulty(&faulty);
    FakeConsole con("music\nexit\n");
    ScopedConsole use(&con);
    char dirInfo[kBaseDirSize];
    EXPECT_EQ(getDirInfo(dirInfo, "C:\\HOME"), 0);
    EXPECT_EQ(con.output(), kScreen + prompt() + kScreen +
                                "\t\t\tERROR ERROR ERROR\n\n" +
                                "\tThe file path you have specified \"music" +
                                c.words + "\t\t\tERROR ERROR ERROR\n\n" +
                                kStars + "\n\n" + prompt() + kScreen);
  }
}

TEST_F(GetDirInfoTest, ARefusedPathWithNoWayBackLeavesTheStartDirectory) {
  const std::string deep =
      "deep\\aaaaaaaa\\bbbbbbbb\\cccccccc\\dddddddd\\eeeeeeee";
  ASSERT_TRUE(disk_.changeDir(base_.c_str()));
  FaultDisk faulty(&disk_);
  // The deep path can be entered, but its full form is over 49 characters. The way back to base_
  // then fails, which leaves `home`: a real directory here, and not base_, so that the last check
  // can tell the two apart.
  faulty.unenterable = {base_};
  ScopedDisk useFaulty(&faulty);
  FakeConsole con(deep + "\nexit\n");
  ScopedConsole use(&con);
  char dirInfo[kBaseDirSize];
  const std::string home = base_ + "\\music";
  getDirInfo(dirInfo, home.c_str());
  EXPECT_NE(con.output().find("The full path of"), std::string::npos);
  EXPECT_EQ("C:\\" + disk_.getCurDir(), home);
}
