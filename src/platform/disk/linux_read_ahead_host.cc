// The read-ahead's host facts on Linux: the processors come from the
// process's affinity (sched_getaffinity), which taskset and cgroups narrow.
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include "platform/disk/read_ahead.h"
#include "platform/signals/posix_signals.h"

namespace {

// Below this limit on open files, none are held open ahead.
constexpr rlim_t kLeastDescriptors = 256;

}  // namespace

namespace read_ahead_host {

unsigned numProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::thread::hardware_concurrency();
}

bool mayHoldFiles() {
  // The files held open ahead must not crowd out the program's own.
  rlimit files;
  return getrlimit(RLIMIT_NOFILE, &files) != 0 ||
         files.rlim_cur >= kLeastDescriptors;
}

void startHelpers(void (*start)(void* arg), void* arg) {
  ScopedSignalMask forHelpers(SIG_BLOCK, asyncSignals());
  start(arg);
}

void afterBeside() {
  // A listing on a helper frees its working memory in the helper's own
  // arena, where the next table (made on another thread) cannot use it:
  // given back at once, the peak stays as it was with listings on the
  // search's thread (at 30,000 files some 600 KiB more without).
  malloc_trim(0);
}

}  // namespace read_ahead_host
