// Runs the real program, build/quavrix, as a user would from a shell with its
// input redirected: a start directory, a scripted standard input, and the
// captured standard output cut into screens.
//
//   ScopedTempDir home;                       // a fresh start directory
//   RunResult r = runQuavrix(home.path(), "1\nmusic\ny\n1\n5\n");
//   ASSERT_FALSE(r.signaled);
//   EXPECT_EQ(r.status, 0);
//   EXPECT_THAT(r.screens.back(), HasSubstr("Goodbye."));
//
// Standard input is a pipe: typed lines are the script's lines through "\n",
// and a key press is one bare byte between them ("3\nnnpm5\n" is menu choice
// 3, keys n n p m, choice 5). The pipe is closed after the script, so a
// script that ends early ends the program at end of input. Standard error is
// left to the test's own, where sanitizer reports show up.
#ifndef QUAVRIX_TESTS_E2E_H_
#define QUAVRIX_TESTS_E2E_H_

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
  // The exit status when the program exited, else the signal that ended it.
  int status = -1;
  // Everything the program wrote to standard output, byte for byte.
  std::string output;
  // output cut at every clear sequence (kClearScreen), which is not kept:
  // screens[0] is what came before the first clear (normally ""), and
  // screens[i] the i-th screen drawn.
  std::vector<std::string> screens;
  // True when a signal ended the program (a crash, or the timeout's kill).
  bool signaled = false;
  // True when the program was killed for running past the timeout.
  bool timedOut = false;
};

// How the program is started, for the fault cases.
struct ChildSetup {
  int64_t fileSizeLimit = -1;      // RLIMIT_FSIZE in bytes
  int64_t openFileLimit = -1;      // RLIMIT_NOFILE
  int64_t addressSpaceLimit = -1;  // RLIMIT_AS in bytes
  // Run as nobody:nogroup, no other groups. The program (and the player
  // beside it) is run from a copy in a fresh directory under /tmp that
  // nobody can reach, wherever the build tree lies.
  bool asNobody = false;
  // "NAME=value" entries that replace or add to the test's environment.
  std::vector<std::string> env;
  // The program's arguments after its name, and another program to run
  // (an absolute path) instead of build/quavrix.
  std::vector<std::string> args;
  std::string program;
  // When set, standard error goes to this file instead of the test's own.
  std::string errorsFile;
};

// What clears the screen and homes the cursor: ESC [ H ESC [ 2 J.
extern const char kClearScreen[];

// Runs build/quavrix with startDir as its current directory and input as its
// whole standard input, and waits for it to end. After timeoutSeconds the
// program (with anything it started) is killed and timedOut is set. Status
// 126 means startDir could not be entered, 127 that the program could not be
// started; 124 and 125 that the setup's limits or user could not be set.
// Run as nobody, 126 also means nobody cannot reach startDir: see
// unreachableForNobody.
RunResult runQuavrix(const std::string& startDir, const std::string& input,
                     int timeoutSeconds = 20, const ChildSetup& setup = {});

// True when a run as nobody could not enter its start directory or start the
// program: the checkout (or TMPDIR) lies where that user cannot go. Tests
// then skip with that reason rather than fail.
bool unreachableForNobody(const RunResult& r, const ChildSetup& setup);

// Cuts output at every kClearScreen, as RunResult::screens.
std::vector<std::string> splitScreens(const std::string& output);

// The banner that begins every screen (after its clear), and the two screens
// of the main loop whole, as they appear in RunResult::screens.
extern const char kBannerText[];
extern const char kMainMenuScreen[];
extern const char kFarewellScreen[];

// The path of the program under test: build/quavrix, or the command named by
// QUAVRIX_PROGRAM when that is set (the Windows build runs these tests on
// quavrix.exe under Wine through such a command).
const char* quavrixPath();

// The DOS path under which the program under test sees a host directory:
// its drive (C:, whose root is the host's root; QUAVRIX_DRIVE names another,
// as Wine's Z:) and the 8.3 names of its levels.
std::string dosPathOf(const std::string& hostDir);

#endif  // QUAVRIX_TESTS_E2E_H_
