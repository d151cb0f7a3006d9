#include "platform/signals/posix_signals.h"

#include <errno.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMostHooks = 8;

// A hook is stored before the count that shows it: a handler that reads the
// count sees complete entries only.
ExitHook gHooks[kMostHooks];
std::atomic<int> gNumHooks{0};

// The signals a thread raises on itself by what it does.
constexpr int kSynchronous[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                SIGTRAP, SIGSYS, SIGABRT};

extern "C" void endBySignal(int sig) {
  // SA_RESETHAND has put the default action back; the raised signal is
  // delivered with it once the handler returns.
  const int savedErrno = errno;
  runExitHooks();
  raise(sig);
  errno = savedErrno;
}

extern "C" void runHooksAtExit() { runExitHooks(); }

void setAction(int sig, void (*handler)(int), int flags) {
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = flags;
  sigaction(sig, &act, nullptr);
}

}  // namespace

void addExitHook(ExitHook hook) {
  AllSignalsBlocked block;
  const int n = gNumHooks.load(std::memory_order_relaxed);
  for (int i = 0; i < n; ++i) {
    if (gHooks[i] == hook) return;
  }
  if (n == kMostHooks) return;
  if (n == 0) std::atexit(runHooksAtExit);
  gHooks[n] = hook;
  gNumHooks.store(n + 1, std::memory_order_release);
}

void runExitHooks() {
  const int n = gNumHooks.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i) gHooks[i]();
}

// The default actions as Linux has them: there SIGIO, SIGPWR and SIGSTKFLT
// end a program too.
bool endsTheProgram(int sig) {
  switch (sig) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGPIPE:
    case SIGVTALRM:
    case SIGPROF:
    case SIGIO:
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
    case SIGSYS:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGTRAP:
    case SIGABRT:
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
      return true;
    default:
      return sig >= SIGRTMIN && sig <= SIGRTMAX;
  }
}

void catchEndingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  setAction(SIGXFSZ, SIG_IGN, 0);
  // One call a signal, not a look and then a change: the handler goes in,
  // and what it replaced goes back unless that was the default. All are
  // held off meanwhile, so none meets the handler in passing; one that came
  // for an ignored signal is dropped as it is ignored again.
  AllSignalsBlocked block;
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  act.sa_handler = endBySignal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESETHAND;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGXFSZ || !endsTheProgram(sig)) continue;
    struct sigaction old;
    if (sigaction(sig, &act, &old) != 0) continue;
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO) != 0) {
      sigaction(sig, &old, nullptr);
    }
  }
}

sigset_t allSignals() {
  sigset_t set;
  sigfillset(&set);
  return set;
}

sigset_t oneSignal(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  return set;
}

sigset_t asyncSignals() {
  sigset_t set;
  sigfillset(&set);
  for (int sig : kSynchronous) sigdelset(&set, sig);
  return set;
}

ScopedSignalMask::ScopedSignalMask(int how, const sigset_t& set) {
  pthread_sigmask(how, &set, &old_);
}

ScopedSignalMask::~ScopedSignalMask() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

void blockAsyncSignals() {
  const sigset_t set = asyncSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}
