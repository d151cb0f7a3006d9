#include "platform/launch/posix_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

// Installs the recorder as the stand-in player (or under another name) and
// reads back what it was handed.
class PosixLauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    record_ = tmp_.file("args.txt");
    setenv("QUAVRIX_ARG_RECORD", record_.c_str(), 1);
    ASSERT_EQ(mkdir(tmp_.file("bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(tmp_.file("My Music").c_str(), 0755), 0);
    std::ofstream(tmp_.file("My Music/01 First Song.mp3")) << "x";
  }
  void TearDown() override { unsetenv("QUAVRIX_ARG_RECORD"); }

  void install(const std::string& name) {
    // symlink() fails on an existing name, so a test can install each name only once.
    ASSERT_EQ(symlink(ARG_RECORDER_PATH, tmp_.file(name).c_str()), 0);
  }

  // A record file that was never written reads as no lines, which is how a test shows that nothing
  // ran.
  std::vector<std::string> recorded() {
    std::ifstream in(record_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The order matters: disk_ is built on tmp_'s path and useDisk_ on disk_, and destruction in
  // reverse puts the old disk back before disk_ goes.
  ScopedTempDir tmp_;
  std::string record_;
  PosixDisk disk_{tmp_.path()};
  ScopedDisk useDisk_{&disk_};
};

TEST_F(PosixLauncherTest, PlayerPathRunsTheStandInWithHostPaths) {
  install("bin/quavrix-player");
  PosixLauncher launcher(&disk_, tmp_.file("bin"));
  // A shell would split, expand or redirect this text; it arrives as one unchanged argument only
  // if no shell is involved.
  const char* odd = "a b; $(touch gotcha) 'q' \"z\" * | > ~";
  LaunchArg args[] = {
      {kPlayerPath, false},
      {"/add", false},
      {"MYMUSI~1\\01FIRS~1.MP3", true},
      {odd, false},
  };
  // The case differs from kPlayerPath on purpose of the check: the path must still be taken for
  // the player's.
  EXPECT_EQ(launcher.spawnWait("c:\\PROGRA~1\\winamp\\WINAMP.EXE", args, 4), 7);
  EXPECT_EQ(recorded(), (std::vector<std::string>{
                            "C:\\Progra~1\\Winamp\\winamp.exe", "/add",
                            tmp_.file("My Music/01 First Song.mp3"), odd,
                            "SIGINT default"}));
  EXPECT_NE(access(tmp_.file("gotcha").c_str(), F_OK), 0);
}

TEST_F(PosixLauncherTest, MissingStandInReturnsAtOnce) {
  PosixLauncher launcher(&disk_, tmp_.file("bin"));
  LaunchArg args[] = {{kPlayerPath, false}};
  EXPECT_EQ(launcher.spawnWait(kPlayerPath, args, 1), kLaunchFailed);
  EXPECT_TRUE(recorded().empty());
}

TEST_F(PosixLauncherTest, OtherProgramsAreFoundThroughTheDisk) {
  install("bin/Some Tool");
  PosixLauncher launcher(&disk_, tmp_.file("bin"));
  LaunchArg args[] = {{"tool", false}, {"My Music", true}};
  // The alias in capitals has to resolve to "bin/Some Tool", blank included.
  EXPECT_EQ(launcher.spawnWait("BIN\\SOMETO~1", args, 2), 7);
  EXPECT_EQ(recorded(), (std::vector<std::string>{"tool", tmp_.file("My Music"),
                                                  "SIGINT default"}));
  EXPECT_EQ(launcher.spawnWait("bin\\absent.exe", args, 2), kLaunchNoProgram);
  // There, but not a program it can start.
  EXPECT_EQ(launcher.spawnWait("My Music", args, 2), kLaunchFailed);
}

// A launch for a reply keeps what the program writes on its standard output,
// up to 4 KiB, and still returns its exit status.
TEST_F(PosixLauncherTest, AReplyIsWhatTheProgramWritesOnItsOutput) {
  struct Case {
    const char* what;
    const char* script;
    std::string reply;
    int status;
  };
  const Case cases[] = {
      {"one line", "echo 'Queued: 3 songs waiting.'; exit 0",
       "Queued: 3 songs waiting.\n", 0},
      {"nothing, failing", "exit 4", "", 4},
      {"more than 4 KiB", "head -c 10000 /dev/zero | tr '\\0' x",
       std::string(4096, 'x'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(tmp_.file("bin/quavrix-player")) << "#!/bin/sh\n"
                                                   << c.script << "\n";
    // The stream created the script without execute permission. It is a temporary, so the file is
    // already closed here and can be run.
    chmod(tmp_.file("bin/quavrix-player").c_str(), 0755);
    PosixLauncher launcher(&disk_, tmp_.file("bin"));
    LaunchArg args[] = {{kPlayerPath, false}};
    // Starts non-empty so that the case with no output proves the old text is replaced, not kept.
    std::string reply = "left over";
    EXPECT_EQ(launcher.spawnWaitForReply(kPlayerPath, args, 1, &reply),
              c.status);
    EXPECT_EQ(reply, c.reply);
  }
}

// Where the stand-in is looked for, for the user to be told.
TEST_F(PosixLauncherTest, FindProgramTellsWhereThePlayerIsLookedFor) {
  PosixLauncher launcher(&disk_, tmp_.file("bin"));
  std::string where;
  EXPECT_FALSE(launcher.findProgram(kPlayerPath, &where));
  // The path is filled in even when the answer is false.
  EXPECT_EQ(where, tmp_.file("bin/quavrix-player"));
  install("bin/quavrix-player");
  EXPECT_TRUE(launcher.findProgram(kPlayerPath, &where));
  EXPECT_EQ(where, tmp_.file("bin/quavrix-player"));
}

}  // namespace
