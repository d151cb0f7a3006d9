#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/disk/part_files.h"
#include "platform/signals/posix_signals.h"

namespace {

constexpr int kSlots = 4;
constexpr size_t kPathSize = 4096;

// Plain storage that a handler may read at any moment: a slot's path is
// complete before its flag is set, and the flag is cleared before reuse.
char gPaths[kSlots][kPathSize];
volatile sig_atomic_t gUsed[kSlots] = {};

}  // namespace

void notePartFile(const std::string& hostPath) {
  if (hostPath.size() >= kPathSize) return;
  // Removed by a signal that ends the program, and at exit.
  addExitHook(removePartFiles);
  AllSignalsBlocked block;
  for (int i = 0; i < kSlots; ++i) {
    if (gUsed[i]) continue;
    std::memcpy(gPaths[i], hostPath.c_str(), hostPath.size() + 1);
    gUsed[i] = 1;
    return;
  }
}

void forgetPartFile(const std::string& hostPath) {
  AllSignalsBlocked block;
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
