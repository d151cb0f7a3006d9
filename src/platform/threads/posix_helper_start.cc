/*
 * Blocks the asynchronous signals before start runs, since new threads inherit their creator's
 * mask.
 */
#include <signal.h>

#include "platform/signals/posix_signals.h"
#include "platform/threads/helper_start.h"

void startHelperThreads(void (*start)(void* arg), void* arg) {
  ScopedSignalMask forHelpers(SIG_BLOCK, asyncSignals());
  start(arg);
}
