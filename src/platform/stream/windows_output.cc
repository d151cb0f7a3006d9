/*
 * Sends held blocks to a standard handle in one of two ways. Text for a console, or legacy text,
 * is cut after its last whole UTF-8 character, widened and written by sendText(), while the
 * cut-off tail waits in unfinished_ for the next block. Everything else goes out raw through
 * WriteFile. The destructor has to flush before it looks at unfinished_, since that flush may
 * complete the waiting character or leave a new tail.
 */
#include "platform/stream/windows_output.h"

#include <windows.h>

#include "platform/disk/windows_error.h"
#include "platform/windows_unicode.h"

namespace {

// The bytes at the end of `text` that start a UTF-8 sequence it does not
// finish: a held block may end inside a character.
size_t unfinishedTail(std::string_view text) {
  const size_t n = text.size();
  // Three bytes back are enough, as the longest sequence has four. For text ending in E2 82, the
  // first step skips 82 as a continuation byte; the second finds E2, which wants 3 bytes and has
  // 2, so 2 are held back.
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char b = static_cast<unsigned char>(text[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  // Reached with empty text or after continuation bytes alone, as at the end of a complete
  // four-byte character: there is nothing to wait for.
  return 0;
}

std::string ansiFromWide(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const UINT page = GetACP();
  // UTF-8 takes no best-fit flag.
  const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(wide.size());
  // The first call only measures; the second fills a buffer of that size.
  const int n = WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0,
                                    nullptr, nullptr);
  std::string bytes(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(page, flags, wide.data(), size, bytes.data(), n,
                        nullptr, nullptr);
  }
  return bytes;
}

}  // namespace

WindowsOutput::WindowsOutput(int stream, bool legacyText)
    : handle_(
          GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) {
  DWORD mode;
  // GetConsoleMode succeeds only on a console handle, so a stream redirected to a pipe or a file
  // fails it.
  console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
             GetConsoleMode(handle_, &mode);
  legacy_ = legacyText && !console_;
}

WindowsOutput::~WindowsOutput() {
  flush();
  // The text ended inside a character: it goes out as U+FFFD.
  PlatformError ignoredError;
  bool ignoredGone;
  if (!unfinished_.empty()) sendText(unfinished_, &ignoredError, &ignoredGone);
}

bool WindowsOutput::sendText(std::string_view text, PlatformError* error,
                             bool* gone) {
  const std::wstring wide = wideFromUtf8(text);
  if (legacy_) {
    const std::string bytes = ansiFromWide(wide);
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD put = 0;
      if (!WriteFile(handle_, bytes.data() + done,
                     static_cast<DWORD>(bytes.size() - done), &put, nullptr) ||
          put == 0) {
        const DWORD err = GetLastError();
        *gone = err == ERROR_NO_DATA || err == ERROR_BROKEN_PIPE;
        *error = errorFromWin32(err);
        return false;
      }
      done += put;
    }
    return true;
  }
  size_t done = 0;
  while (done < wide.size()) {
    const DWORD n = static_cast<DWORD>(
        wide.size() - done > 16384 ? 16384 : wide.size() - done);
    DWORD put = 0;
    if (!WriteConsoleW(handle_, wide.data() + done, n, &put, nullptr) ||
        put == 0) {
      *error = errorFromWin32(GetLastError());
      return false;
    }
    // Counts UTF-16 units, not bytes of the UTF-8 text, which is why the caller gets only success
    // or failure.
    done += put;
  }
  return true;
}

size_t WindowsOutput::send(const char* data, size_t size, PlatformError* error,
                           bool* gone) {
  if (console_ || legacy_) {
    std::string text = std::move(unfinished_);
    text.append(data, size);
    const size_t tail = unfinishedTail(text);
    unfinished_.assign(text, text.size() - tail, tail);
    text.resize(text.size() - tail);
    // Reports the whole size although a tail may be held back: those bytes now live in
    // unfinished_, and a smaller count would make flush() pass them in again. A block that is all
    // tail sends nothing yet still must not return 0, which flush() takes as a failure.
    return sendText(text, error, gone) ? size : 0;
  }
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
