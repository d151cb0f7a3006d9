#include "platform/console/windows_console.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/console/terminal_text.h"
#include "platform/disk/part_files.h"
#include "platform/windows_unicode.h"

namespace {

constexpr char kClear[] = "\x1b[H\x1b[2J";
constexpr size_t kOutLimit = 8192;  // flush once this much is buffered
constexpr char kCtrlZ = '\x1a';     // a line that starts with it ends input

// The input console's mode from the start. The control handler runs on a
// thread of its own and reads them; they are written before it is installed.
HANDLE gConsoleIn = INVALID_HANDLE_VALUE;
DWORD gSavedMode = 0;  // as found: put back at the end
DWORD gLineMode = 0;   // typed lines: line mode, echo, Ctrl-C processed
volatile LONG gHaveSaved = 0;

WindowsConsole* gActive = nullptr;  // flushed at exit

void restoreConsole() {
  if (gHaveSaved) SetConsoleMode(gConsoleIn, gSavedMode);
}

// Ctrl-C, Ctrl-Break, a closed window, logoff, shutdown: the console goes
// back to its mode and half-written files go; then the default handler ends
// the process.
BOOL WINAPI onControl(DWORD) {
  restoreConsole();
  removePartFiles();
  return FALSE;
}

extern "C" void atExit() {
  if (gActive != nullptr) gActive->flush();
  restoreConsole();
}

// Keys at once and without echo for one read; Ctrl-C stays a signal.
class KeyMode {
 public:
  KeyMode() { SetConsoleMode(gConsoleIn, ENABLE_PROCESSED_INPUT); }
  ~KeyMode() { SetConsoleMode(gConsoleIn, gLineMode); }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;
};

bool isModifierOnly(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowsConsole::WindowsConsole()
    : in_(GetStdHandle(STD_INPUT_HANDLE)),
      out_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  DWORD mode;
  outConsole_ = out_ != INVALID_HANDLE_VALUE && out_ != nullptr &&
                GetConsoleMode(out_, &mode);
  if (in_ != INVALID_HANDLE_VALUE && in_ != nullptr &&
      GetConsoleMode(in_, &mode)) {
    inConsole_ = true;
    gConsoleIn = in_;
    gSavedMode = mode;
    // Typed lines in the console's line mode, echoed, whatever the mode was.
    gLineMode =
        mode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    gHaveSaved = 1;
    SetConsoleCtrlHandler(onControl, TRUE);
    SetConsoleMode(in_, gLineMode);
  }
  gActive = this;
  static bool registered = false;
  if (!registered) registered = std::atexit(atExit) == 0;
}

WindowsConsole::~WindowsConsole() {
  flush();
  if (inConsole_) {
    restoreConsole();
    gHaveSaved = 0;
    SetConsoleCtrlHandler(onControl, FALSE);
  }
  if (gActive == this) gActive = nullptr;
}

void WindowsConsole::write(const char* data, size_t size) {
  pending_.append(data, size);
  // On a console every text is seen at once, as on a POSIX terminal.
  if (outConsole_ || pending_.size() >= kOutLimit) flush();
}

void WindowsConsole::writeTyped(const char* data, size_t size) {
  if (!outConsole_) {
    write(data, size);
    return;
  }
  flush();
  std::u16string wide;
  renderTypedForConsole(data, size, &wide);
  writeWide(wide);
}

void WindowsConsole::writeWide(const std::u16string& wide) {
  size_t done = 0;
  while (done < wide.size()) {
    DWORD put = 0;
    const DWORD n = static_cast<DWORD>(
        wide.size() - done > 16384 ? 16384 : wide.size() - done);
    if (!WriteConsoleW(out_,
                       reinterpret_cast<const wchar_t*>(wide.data()) + done, n,
                       &put, nullptr) ||
        put == 0) {
      break;
    }
    done += put;
  }
}

void WindowsConsole::clearScreen() {
  if (!outConsole_) {
    pending_ += kClear;
    if (pending_.size() >= kOutLimit) flush();
    return;
  }
  flush();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out_, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y;
  const COORD home = {0, 0};
  DWORD done;
  FillConsoleOutputCharacterW(out_, L' ', cells, home, &done);
  FillConsoleOutputAttribute(out_, info.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(out_, home);
}

void WindowsConsole::flush() {
  if (pending_.empty()) return;
  if (outConsole_) {
    std::u16string wide;
    renderForConsole(pending_.data(), pending_.size(), &wide);
    writeWide(wide);
  } else {
    size_t done = 0;
    while (done < pending_.size()) {
      DWORD put = 0;
      if (!WriteFile(out_, pending_.data() + done,
                     static_cast<DWORD>(pending_.size() - done), &put,
                     nullptr) ||
          put == 0) {
        break;  // nowhere to write: the text is lost, not retried
      }
      done += put;
    }
  }
  pending_.clear();
}

bool WindowsConsole::fillStream() {
  stream_.clear();
  streamPos_ = 0;
  while (!ended_) {
    char buf[4096];
    DWORD got = 0;
    if (ReadFile(in_, buf, sizeof buf, &got, nullptr) && got > 0) {
      stream_.assign(buf, got);
      return true;
    }
    ended_ = true;  // end of the pipe (or an error: nothing more to read)
  }
  return false;
}

bool WindowsConsole::fillTyped() {
  stream_.clear();
  streamPos_ = 0;
  std::wstring line;
  while (!ended_) {
    wchar_t buf[1024];
    DWORD got = 0;
    if (!ReadConsoleW(in_, buf, 1024, &got, nullptr)) {
      ended_ = true;
      break;
    }
    if (got == 0) continue;  // a read cut short (Ctrl-C): ask again
    line.append(buf, got);
    if (line.back() == L'\n') break;
  }
  if (line.empty()) return false;
  // The console ends a line with CR LF; the program's lines end in LF.
  if (line.size() >= 2 && line[line.size() - 2] == L'\r') {
    line.erase(line.size() - 2, 1);
  }
  stream_ = utf8FromWide(line);
  if (!stream_.empty() && stream_[0] == kCtrlZ) {
    ended_ = true;
    stream_.clear();
    return false;
  }
  return true;
}

bool WindowsConsole::readLine(std::string* line) {
  flush();
  bool got = false;
  for (;;) {
    if (streamPos_ == stream_.size() &&
        !(inConsole_ ? fillTyped() : fillStream())) {
      return got;
    }
    const char* start = stream_.data() + streamPos_;
    const size_t avail = stream_.size() - streamPos_;
    const void* nl = std::memchr(start, '\n', avail);
    const size_t n =
        nl != nullptr ? static_cast<const char*>(nl) - start + 1 : avail;
    line->append(start, n);
    streamPos_ += n;
    got = true;
    if (nl != nullptr) return true;
  }
}

int WindowsConsole::readKeyByte() {
  flush();
  if (!inConsole_) {
    if (streamPos_ == stream_.size() && !fillStream()) return -1;
    return static_cast<unsigned char>(stream_[streamPos_++]);
  }
  if (ended_) return -1;
  KeyMode keys;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, &record, 1, &got)) {
      ended_ = true;
      return -1;
    }
    if (got == 0 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (!key.bKeyDown || isModifierOnly(key.wVirtualKeyCode)) continue;
    const wchar_t c = key.uChar.UnicodeChar;
    // A key without a character (an arrow, F1) reads as 0xE0, the prefix
    // such keys had; other characters as their Windows-1252 byte.
    if (c == 0) return 0xE0;
    if (c < 0x80) return c;
    char byte = '?';
    BOOL lost = FALSE;
    WideCharToMultiByte(1252, 0, &c, 1, &byte, 1, nullptr, &lost);
    return static_cast<unsigned char>(byte);
  }
}

void WindowsConsole::flushTypeAhead() {
  if (!inConsole_) return;  // a pipe's bytes are the script, not type-ahead
  FlushConsoleInputBuffer(in_);
  stream_.clear();
  streamPos_ = 0;
}
