#include "platform/stream/windows_output.h"

#include <windows.h>

#include "platform/disk/windows_error.h"

namespace {

constexpr size_t kHoldLimit = 64 * 1024;

}  // namespace

WindowsOutput::WindowsOutput(int stream)
    : handle_(
          GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) {}

WindowsOutput::~WindowsOutput() { flush(); }

bool WindowsOutput::write(const char* data, size_t size) {
  if (failed_) return false;
  held_.append(data, size);
  if (held_.size() >= kHoldLimit) return flush();
  return true;
}

bool WindowsOutput::flush() {
  size_t sent = 0;
  while (!failed_ && sent < held_.size()) {
    DWORD put = 0;
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
        WriteFile(handle_, held_.data() + sent,
                  static_cast<DWORD>(held_.size() - sent), &put, nullptr) &&
        put > 0) {
      sent += put;
      continue;
    }
    const DWORD err = GetLastError();
    failed_ = true;
    // The reading end of the pipe has gone.
    gone_ = err == ERROR_NO_DATA || err == ERROR_BROKEN_PIPE;
    error_ = errorFromWin32(err);
  }
  held_.clear();
  return !failed_;
}

// No signal ends a program that writes to a closed pipe here.
void ignoreBrokenPipe() {}
