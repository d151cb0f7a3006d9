// The program's one place for POSIX signals: which signals end it, the
// handler that cleans up before it dies of one, the hooks that handler runs,
// and the one way to change a thread's signal mask (pthread_sigmask: the
// process has helper threads, where sigprocmask is unspecified).
#ifndef QUAVRIX_PLATFORM_SIGNALS_POSIX_SIGNALS_H_
#define QUAVRIX_PLATFORM_SIGNALS_POSIX_SIGNALS_H_

#include <signal.h>

// Run when the program ends by a signal or by exit: only async-signal-safe
// calls, and harmless when run twice or when there is nothing to do.
using ExitHook = void (*)();

// Adds hook to those the handler and exit run, in the order added; adding
// one again changes nothing. Called from the main thread only. A few at most
// (the terminal, the part files); past that a hook is dropped.
void addExitHook(ExitHook hook);
// Runs every added hook.
void runExitHooks();

// True for a signal whose default action ends the program (SIGXFSZ among
// them, though the program ignores it).
bool endsTheProgram(int sig);
// Every signal that would end the program runs the exit hooks first and then
// ends it as its default action says; SIGXFSZ is ignored, so that a write
// past the file-size limit fails and is reported instead of killing. A
// signal ignored from the start (nohup) stays ignored, and one already
// caught (a sanitizer's, or the caller's own) is left to its owner. Calling
// it again changes nothing.
void catchEndingSignals();

// The sets a mask is made from.
sigset_t allSignals();
sigset_t oneSignal(int sig);
// Every signal except those a thread raises on itself by what it does:
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS and SIGABRT.
sigset_t asyncSignals();

// Changes the calling thread's mask for the guard's life, as
// pthread_sigmask(how, set) does, and puts the old one back.
class ScopedSignalMask {
 public:
  ScopedSignalMask(int how, const sigset_t& set);
  ~ScopedSignalMask();
  ScopedSignalMask(const ScopedSignalMask&) = delete;
  ScopedSignalMask& operator=(const ScopedSignalMask&) = delete;

  // The mask before the guard, for sigsuspend.
  const sigset_t& before() const { return old_; }

 private:
  sigset_t old_;
};

// Holds every signal off the calling thread for the guard's life: what a
// handler reads is changed with no handler in between.
class AllSignalsBlocked : public ScopedSignalMask {
 public:
  AllSignalsBlocked() : ScopedSignalMask(SIG_BLOCK, allSignals()) {}
};

// For a helper thread: blocks the asynchronous signals on the calling thread
// for good, so that the main thread takes them, while a fault on the helper
// still reaches the handler that restores the terminal and removes the part
// files. A thread started inside a ScopedSignalMask(SIG_BLOCK,
// asyncSignals()) is born with this mask.
void blockAsyncSignals();

#endif  // QUAVRIX_PLATFORM_SIGNALS_POSIX_SIGNALS_H_
