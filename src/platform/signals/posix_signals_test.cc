#include "platform/signals/posix_signals.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// The write end of the pipe a child's exit hook reports on.
int gHookFd = -1;

void noteHook() {
  const char ran = 'h';
  if (write(gHookFd, &ran, 1) != 1) _exit(110);
}

struct ChildEnd {
  bool signaled = false;
  int number = -1;  // the signal, or the exit status
  bool hookRan = false;
};

// Runs body in a child that has the hook added and the ending signals
// caught, and tells how the child ended. No core files: SIGXCPU, SIGQUIT and
// the faults dump one by default.
ChildEnd runChild(const std::function<void()>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    gHookFd = fds[1];
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    addExitHook(noteHook);
    addExitHook(noteHook);  // once however often added
    body();
    _exit(0);
  }
  close(fds[1]);
  ChildEnd end;
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  end.signaled = WIFSIGNALED(status);
  end.number = end.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
  char buf[4];
  const ssize_t n = read(fds[0], buf, sizeof buf);
  end.hookRan = n > 0;
  // A hook run by the handler and again at exit would show twice; one
  // added twice must not run twice either way.
  EXPECT_LE(n, 1);
  close(fds[0]);
  return end;
}

// True when someone (a sanitizer) took the signal before the program: the
// module leaves it to its owner.
bool takenBeforeUs(int sig) {
  struct sigaction old;
  return sigaction(sig, nullptr, &old) == 0 &&
         (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0);
}

}  // namespace

TEST(PosixSignals, TellsWhichSignalsEndTheProgram) {
  struct Case {
    int sig;
    bool ends;
  };
  const Case cases[] = {
      {SIGHUP, true},   {SIGINT, true},    {SIGTERM, true},   {SIGXCPU, true},
      {SIGXFSZ, true},  {SIGVTALRM, true}, {SIGUSR1, true},   {SIGUSR2, true},
      {SIGALRM, true},  {SIGPROF, true},   {SIGPIPE, true},   {SIGSEGV, true},
      {SIGBUS, true},   {SIGRTMIN, true},  {SIGRTMAX, true},  {SIGCHLD, false},
      {SIGCONT, false}, {SIGTSTP, false},  {SIGWINCH, false}, {SIGURG, false},
      {SIGTTIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    EXPECT_EQ(endsTheProgram(c.sig), c.ends);
  }
}

// Each ending signal runs the hooks once and then ends the program as its
// default action would; SIGXFSZ is ignored; one ignored from the start
// stays ignored.
TEST(PosixSignals, AnEndingSignalRunsTheHooksAndEndsTheProgram) {
  for (int sig : {SIGXCPU, SIGVTALRM, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                  SIGQUIT, SIGPROF}) {
    SCOPED_TRACE(strsignal(sig));
    const ChildEnd end = runChild([sig] {
      catchEndingSignals();
      kill(getpid(), sig);
      _exit(120);
    });
    EXPECT_TRUE(end.signaled) << "exit " << end.number;
    EXPECT_EQ(end.number, sig);
    EXPECT_TRUE(end.hookRan);
  }
  const ChildEnd tooBig = runChild([] {
    catchEndingSignals();
    kill(getpid(), SIGXFSZ);
    _exit(7);
  });
  EXPECT_FALSE(tooBig.signaled);
  EXPECT_EQ(tooBig.number, 7);
  const ChildEnd nohup = runChild([] {
    signal(SIGHUP, SIG_IGN);
    catchEndingSignals();
    kill(getpid(), SIGHUP);
    exit(8);
  });
  EXPECT_FALSE(nohup.signaled);
  EXPECT_EQ(nohup.number, 8);
  // The same hooks run at exit (only once: see runChild).
  EXPECT_TRUE(nohup.hookRan);
}

// A helper thread blocks the asynchronous signals, which the main thread
// takes, but a fault on it still reaches the handler and the hooks.
TEST(PosixSignals, AWorkerThatFaultsStillRunsTheHooks) {
  const int kFaults[] = {SIGSEGV, SIGBUS};
  for (int sig : kFaults) {
    SCOPED_TRACE(strsignal(sig));
    if (takenBeforeUs(sig)) continue;  // a sanitizer reports it instead
    const ChildEnd end = runChild([sig] {
      catchEndingSignals();
      // A page that faults when touched: no access at all, or past the end
      // of an empty file.
      FILE* empty = tmpfile();
      void* page = sig == SIGSEGV ? mmap(nullptr, 4096, PROT_NONE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE,
                                         fileno(empty), 0);
      if (page == MAP_FAILED) _exit(121);
      ScopedSignalMask forWorkers(SIG_BLOCK, asyncSignals());
      std::thread worker([page] {
        blockAsyncSignals();
        sigset_t now;
        pthread_sigmask(SIG_BLOCK, nullptr, &now);
        if (sigismember(&now, SIGTERM) != 1 ||
            sigismember(&now, SIGSEGV) != 0) {
          _exit(122);
        }
        *static_cast<volatile char*>(page) = *static_cast<volatile char*>(page);
      });
      worker.join();
      _exit(123);
    });
    EXPECT_TRUE(end.signaled) << "exit " << end.number;
    EXPECT_EQ(end.number, sig);
    EXPECT_TRUE(end.hookRan) << "the fault never reached the handler";
  }
}

// The guard changes only the calling thread's mask, and puts it back.
TEST(PosixSignals, TheMaskGuardPutsTheOldMaskBack) {
  sigset_t before, inside, after;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  ASSERT_EQ(sigismember(&before, SIGUSR1), 0);
  {
    AllSignalsBlocked block;
    pthread_sigmask(SIG_BLOCK, nullptr, &inside);
    EXPECT_EQ(sigismember(&inside, SIGUSR1), 1);
    EXPECT_EQ(sigismember(&inside, SIGTERM), 1);
    EXPECT_EQ(sigismember(&block.before(), SIGUSR1), 0);
  }
  pthread_sigmask(SIG_BLOCK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGUSR1), 0);
  EXPECT_EQ(sigismember(&after, SIGTERM), 0);
}
