#include "platform/stream/windows_output.h"

#include <windows.h>

#include "platform/disk/windows_error.h"

WindowsOutput::WindowsOutput(int stream)
    : handle_(
          GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) {}

size_t WindowsOutput::send(const char* data, size_t size, PlatformError* error,
                           bool* gone) {
  DWORD put = 0;
  if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
      WriteFile(handle_, data, static_cast<DWORD>(size), &put, nullptr) &&
      put > 0) {
    return put;
  }
  const DWORD err = GetLastError();
  // The reading end of the pipe has gone.
  *gone = err == ERROR_NO_DATA || err == ERROR_BROKEN_PIPE;
  *error = errorFromWin32(err);
  return 0;
}

bool WindowsOutput::isTerminal() const {
  DWORD mode;
  return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle_, &mode) != 0;
}

// No signal ends a program that writes to a closed pipe or a full file here.
void ignoreWriteSignals() {}
