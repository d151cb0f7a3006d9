// Ctrl-Z and fg under a real job-control shell, in tmux: a program started
// from a terminal without such a shell cannot be stopped at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "robust_tree.h"
#include "support/command.h"
#include "support/fake_decoder.h"

using namespace robust;

namespace {

// One tmux server of our own, on its own socket, with one pane running an
// interactive bash.
class TmuxShell {
 public:
  explicit TmuxShell(const std::string& dir)
      : socket_("qx" + std::to_string(getpid())) {
    ok_ = system(("command -v tmux >/dev/null 2>&1 && tmux -L " + socket_ +
                  " -f /dev/null new-session -d -s qx -x 100 -y 30 -c " + dir +
                  " 'env -i PATH=/usr/bin:/bin TERM=screen PS1=READY\\$\\  "
                  "bash --norc --noprofile -i'")
                     .c_str()) == 0;
  }
  ~TmuxShell() {
    if (ok_) system(("tmux -L " + socket_ + " kill-server").c_str());
  }
  bool ok() const { return ok_; }

  // tmux send-keys arguments: "C-z", "Enter", or -l and literal text.
  void keys(const std::string& args) {
    system(("tmux -L " + socket_ + " send-keys -t qx " + args).c_str());
  }
  std::string pane() {
    return commandOutput("tmux -L " + socket_ + " capture-pane -p -t qx");
  }
  // Polls the pane until pred holds; false after ten seconds.
  bool waitFor(const std::function<bool(const std::string&)>& pred) {
    for (int i = 0; i < 500; ++i) {
      if (pred(pane())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool waitFor(const std::string& text) {
    return waitFor([&](const std::string& p) {
      return p.find(text) != std::string::npos;
    });
  }

 private:
  std::string socket_;
  bool ok_ = false;
};

}  // namespace

TEST(JobControl, StopAndContinueAtTheListScreen) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(runQuavrix(home.path(), "1\nMUSIC\ny\n1\n2\n5\n").status, 0);
  TmuxShell tmux(home.path());
  if (!tmux.ok()) GTEST_SKIP() << "tmux cannot be started";
  ASSERT_TRUE(tmux.waitFor("READY$"));
  tmux.keys(std::string("-l '") + quavrixPath() + "'");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("5. Exit."));
  tmux.keys("3 Enter");
  ASSERT_TRUE(tmux.waitFor("[n]-> [l]>>"));
  tmux.keys("C-z");
  ASSERT_TRUE(tmux.waitFor("Stopped"));
  // The shell has the terminal again, in its own modes: what it echoes
  // shows that the program left no key mode behind.
  tmux.keys("-l 'stty -a | tr \" \" \"\\n\" | grep -x -e icanon -e echo'");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor([](const std::string& p) {
    return p.find("\nicanon") != std::string::npos &&
           p.find("\necho") != std::string::npos;
  })) << tmux.pane();
  tmux.keys("fg Enter");
  // Drawn again: the shell's lines are gone from the screen.
  ASSERT_TRUE(tmux.waitFor([](const std::string& p) {
    return p.find("Stopped") == std::string::npos &&
           p.find("[n]-> [l]>>") != std::string::npos;
  })) << tmux.pane();
  // A key acts at once, without ENTER, and is not echoed.
  tmux.keys("m");
  ASSERT_TRUE(tmux.waitFor("5. Exit.")) << tmux.pane();
  tmux.keys("5 Enter");
  ASSERT_TRUE(tmux.waitFor("READY$")) << tmux.pane();
}

// The player's "Press any key" after Ctrl-Z and fg: the key still acts at
// once, without ENTER, and Quavrix draws the detail screen again.
TEST(JobControl, StopAndContinueAtThePlayersKeyWait) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(runQuavrix(home.path(), "1\nMUSIC\ny\n1\n2\n5\n").status, 0);
  // A decoder that found no sound output: the player says so and waits.
  makeFakeDecoder(home.file("bin"), "ffplay", FakeDecoderKind::kNoSoundOutput);
  makeSoundServerSocket(home.file("run"));
  TmuxShell tmux(home.path());
  if (!tmux.ok()) GTEST_SKIP() << "tmux cannot be started";
  ASSERT_TRUE(tmux.waitFor("READY$"));
  tmux.keys("-l 'PATH=" + home.file("bin") + " XDG_RUNTIME_DIR=" +
            home.file("run") + " XDG_STATE_HOME=" + home.file("state") +
            " LOG=" + home.file("log") + " " + quavrixPath() + "'");
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.waitFor("5. Exit."));
  tmux.keys("3 Enter");
  ASSERT_TRUE(tmux.waitFor("[n]-> [l]>>"));
  tmux.keys("d");
  ASSERT_TRUE(tmux.waitFor("press ENTER:"));
  tmux.keys("1 Enter");
  ASSERT_TRUE(tmux.waitFor("<-p   x h z c   n->"));
  tmux.keys("z");
  ASSERT_TRUE(tmux.waitFor("ffplay found no sound output.\nPress any key"))
      << tmux.pane();
  tmux.keys("C-z");
  ASSERT_TRUE(tmux.waitFor("Stopped")) << tmux.pane();
  tmux.keys("fg Enter");
  ASSERT_TRUE(tmux.waitFor("READY$ fg")) << tmux.pane();
  // The player puts its key mode back as it resumes; a key typed before
  // that would be taken in the shell's line mode.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  tmux.keys("k");
  ASSERT_TRUE(tmux.waitFor([](const std::string& p) {
    return p.find("Stopped") == std::string::npos &&
           p.find("Press any key") == std::string::npos &&
           p.find("<-p   x h z c   n->") != std::string::npos;
  })) << tmux.pane();
  tmux.keys("x");
  ASSERT_TRUE(tmux.waitFor("[n]-> [l]>>")) << tmux.pane();
  tmux.keys("m");
  ASSERT_TRUE(tmux.waitFor("5. Exit.")) << tmux.pane();
  tmux.keys("5 Enter");
  ASSERT_TRUE(tmux.waitFor("READY$")) << tmux.pane();
}
