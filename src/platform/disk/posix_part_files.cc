#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/disk/part_files.h"

namespace {

constexpr int kSlots = 4;
constexpr size_t kPathSize = 4096;

// Plain storage that a handler may read at any moment: a slot's path is
// complete before its flag is set, and the flag is cleared before reuse.
char gPaths[kSlots][kPathSize];
volatile sig_atomic_t gUsed[kSlots] = {};

// Signals that clean up are held off while a slot changes.
class BlockSignals {
 public:
  BlockSignals() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~BlockSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

void notePartFile(const std::string& hostPath) {
  if (hostPath.size() >= kPathSize) return;
  BlockSignals block;
  for (int i = 0; i < kSlots; ++i) {
    if (gUsed[i]) continue;
    std::memcpy(gPaths[i], hostPath.c_str(), hostPath.size() + 1);
    gUsed[i] = 1;
    return;
  }
}

void forgetPartFile(const std::string& hostPath) {
  BlockSignals block;
  for (int i = 0; i < kSlots; ++i) {
    if (gUsed[i] && hostPath == gPaths[i]) gUsed[i] = 0;
  }
}

void removePartFiles() {
  for (int i = 0; i < kSlots; ++i) {
    if (!gUsed[i]) continue;
    unlink(gPaths[i]);
    gUsed[i] = 0;
  }
}
