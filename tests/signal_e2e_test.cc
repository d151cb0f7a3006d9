// SIGINT, SIGTERM and SIGHUP in a pseudo-terminal while a key is awaited,
// while a build run works and while an export copies: the program dies of
// the signal, the terminal is left as it was found, the catalogue is still
// a valid one, and no part file of a catalogue or an export is left. The
// stand-in player's key wait ends the same way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "robust_tree.h"

using namespace robust;

namespace {

const std::vector<std::string> kNames = {"A.MP3", "B.MP3", "C.MP3",
                                         "D.MP3", "E.MP3", "BIG.MP3"};
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// SIGQUIT, SIGXCPU and the like dump core by default: not here.
class NoCoreFiles {
 public:
  NoCoreFiles() {
    getrlimit(RLIMIT_CORE, &old_);
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &old_); }

 private:
  rlimit old_;
};

void expectDiedOf(PtySession* s, int sig) {
  bool signaled = false;
  EXPECT_EQ(s->wait(&signaled), sig);
  EXPECT_TRUE(signaled);
  EXPECT_TRUE(sameSettings(s->settings(), s->initialSettings()))
      << "the terminal was not put back";
}

}  // namespace

TEST(Signals, WhileAKeyIsAwaited) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(runQuavrix(home.path(), "1\nMUSIC\ny\n1\n2\n5\n").status, 0);
  const std::string catalogue = readFile(home.file("temp.qvx"));
  for (int sig : kSignals) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s({quavrixPath()}, home.path());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("3\r");
    ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
    ASSERT_TRUE(s.waitForKeyMode()) << "no key read began";
    s.sendSignal(sig);
    expectDiedOf(&s, sig);
    EXPECT_EQ(readFile(home.file("temp.qvx")), catalogue);
  }
}

// Any other signal whose default action ends the program, at a key wait: the
// program still dies of it, with the terminal put back first. SIGXFSZ is
// ignored: a write past the file-size limit is to fail, not to kill.
TEST(Signals, EveryEndingSignalRestoresTheTerminal) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(runQuavrix(home.path(), "1\nMUSIC\ny\n1\n2\n5\n").status, 0);
  NoCoreFiles noCore;
  for (int sig : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU,
                  SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s({quavrixPath()}, home.path());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("3\r");
    ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
    ASSERT_TRUE(s.waitForKeyMode()) << "no key read began";
    s.sendSignal(sig);
    if (sig == SIGXFSZ) {
      s.type("m");  // still at its key read
      ASSERT_TRUE(s.waitFor("5. Exit."));
      s.type("5\r");
      bool signaled = false;
      EXPECT_EQ(s.wait(&signaled), 0);
      EXPECT_FALSE(signaled);
      continue;
    }
    expectDiedOf(&s, sig);
  }
}

// SIGXCPU too: a run past its CPU limit (ulimit -t) leaves no part file.
TEST(Signals, WhileABuildRuns) {
  NoCoreFiles noCore;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXCPU}) {
    SCOPED_TRACE(strsignal(sig));
    ScopedTempDir home;
    makeMusicTree(home.path());
    // Searched after the base directory, and too long for the run to end
    // before the signal comes.
    addLongFile(home.path());
    PtySession s({quavrixPath()}, home.path());
    ASSERT_TRUE(s.started());
    chooseMusicOnTerminal(&s);
    s.type("2\r");
    // The run's progress shows on the disk: the new catalogue's part file
    // appears as the run begins.
    for (int i = 0; i < 2000 && !fileExists(home.file("temp.$$$")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fileExists(home.file("temp.$$$")));
    s.sendSignal(sig);
    expectDiedOf(&s, sig);
    EXPECT_EQ(s.output().find("files in ROCK"), std::string::npos)
        << "the run was done with BIG.MP3 before the signal: "
        << testing::PrintToString(s.output());
    // The run never finished: no catalogue, and no part file left.
    EXPECT_FALSE(fileExists(home.file("temp.qvx")));
    EXPECT_FALSE(fileExists(home.file("temp.$$$")));
  }
}

TEST(Signals, WhileAnExportCopies) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(runQuavrix(home.path(), "1\nMUSIC\ny\n1\n2\n5\n").status, 0);
  // A catalogue big enough that the copy takes a while.
  std::string catalogue = readFile(home.file("temp.qvx"));
  catalogue.resize(catalogue.size() + 158 * 200000, '\x20');
  writeFile(home.file("temp.qvx"), catalogue);
  for (int sig : kSignals) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s({quavrixPath()}, home.path());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("4\r");
    ASSERT_TRUE(s.waitFor("main menu]"));
    s.type("SAVED\r");
    // Signal as soon as the copy has begun, if it is seen in time.
    for (int i = 0; i < 2000 && !fileExists(home.file("SAVED.$$$")) &&
                    !fileExists(home.file("SAVED.QVX"));
         ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    s.sendSignal(sig);
    expectDiedOf(&s, sig);
    if (fileExists(home.file("SAVED.QVX"))) {
      EXPECT_EQ(readFile(home.file("SAVED.QVX")), catalogue)
          << "a partial export under the export's name";
    }
    EXPECT_FALSE(fileExists(home.file("SAVED.$$$")))
        << "the signal left the part file";
    EXPECT_EQ(readFile(home.file("temp.qvx")), catalogue);
    unlink(home.file("SAVED.QVX").c_str());
    unlink(home.file("SAVED.$$$").c_str());
  }
}

// The player's "Press any key" with the key mode set: any signal that ends
// it puts the terminal back first.
TEST(Signals, ThePlayersKeyWaitRestoresTheTerminal) {
  ScopedTempDir home;
  NoCoreFiles noCore;
  for (int sig :
       {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU}) {
    SCOPED_TRACE(strsignal(sig));
    PtySession s({QUAVRIX_PLAYER, "gone.mp3"}, home.path());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.waitFor("Press any key to return."));
    ASSERT_TRUE(s.waitForKeyMode()) << "no key read began";
    s.sendSignal(sig);
    expectDiedOf(&s, sig);
  }
}
