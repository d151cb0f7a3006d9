// The read-ahead's host facts on Windows.
#include <windows.h>

#include <thread>

#include "platform/disk/read_ahead.h"

namespace read_ahead_host {

unsigned numProcessors() {
  // The processors of the process's affinity (one group's at most).
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) &&
      process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  return std::thread::hardware_concurrency();
}

// Handles are not scarce there as descriptors may be.
bool mayHoldFiles() { return true; }

// The read-ahead there cannot tell a cold file (nor is it asked to).
void readDirAhead(const std::string& /*hostDir*/,
                  const std::string& /*pattern*/, unsigned /*numFiles*/) {}

// No signals to block: a console control event runs on a thread of its own.
void startHelpers(void (*start)(void* arg), void* arg) { start(arg); }

}  // namespace read_ahead_host
