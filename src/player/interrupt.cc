#include "player/interrupt.h"

#include <signal.h>

#include "platform/signals/posix_signals.h"

namespace {

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t ending = 0;

void noteInterrupt(int) { interrupted = 1; }
void noteEnding(int sig) { ending = sig; }

void catchWith(int sig, void (*handler)(int), bool keepIgnored) {
  struct sigaction old;
  if (keepIgnored && sigaction(sig, nullptr, &old) == 0 &&
      old.sa_handler == SIG_IGN) {
    return;  // nohup: stays ignored
  }
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked key read must give up
  sigaction(sig, &action, nullptr);
}

}  // namespace

void catchInterrupts() {
  catchWith(SIGINT, noteInterrupt, false);
  catchWith(SIGQUIT, noteInterrupt, false);
  catchWith(SIGTERM, noteEnding, true);
  catchWith(SIGHUP, noteEnding, true);
  // Every other signal that would end the player does so the program's
  // way: the exit hooks (the key wait's terminal) run first.
  catchEndingSignals();
}

bool wasInterrupted() { return interrupted != 0; }

int endingSignal() { return ending; }

void dieOfEndingSignal() {
  const int sig = ending;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  raise(sig);
}
