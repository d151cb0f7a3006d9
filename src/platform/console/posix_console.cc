#include "platform/console/posix_console.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/console/terminal_text.h"
#include "platform/signals/posix_signals.h"

namespace {

constexpr char kClear[] = "\x1b[H\x1b[2J";
constexpr size_t kOutLimit = 8192;      // flush once this much is buffered
constexpr size_t kScreenLimit = 65536;  // a screen is far smaller

// The terminal's settings from the start, and those of a key read while one
// is in progress. The signal handlers read them, so they are plain globals
// written before any handler can need them.
int gTerminalFd = -1;
termios gSaved;
termios gKeySettings;
volatile sig_atomic_t gHaveSaved = 0;
volatile sig_atomic_t gInKeyMode = 0;
// Set when the program comes back from a stop: the screen is drawn again.
volatile sig_atomic_t gResumed = 0;

PosixConsole* gActive = nullptr;  // flushed at exit

void restoreTerminal() {
  if (gHaveSaved) tcsetattr(gTerminalFd, TCSANOW, &gSaved);
}

void reenterKeyMode() {
  if (gHaveSaved && gInKeyMode) tcsetattr(gTerminalFd, TCSANOW, &gKeySettings);
}

void setHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = flags;
  sigaction(sig, &act, nullptr);
}

extern "C" void onResume(int) {
  const int savedErrno = errno;
  reenterKeyMode();
  gResumed = 1;
  errno = savedErrno;
}

// Ctrl-Z: the terminal goes back to its settings, the program stops with the
// default action and, once continued, takes up its key read again.
extern "C" void stopHere(int sig) {
  const int savedErrno = errno;
  restoreTerminal();
  setHandler(sig, SIG_DFL, 0);
  {
    ScopedSignalMask letIn(SIG_UNBLOCK, oneSignal(sig));
    // Stops here. A process group without a shell to continue it (an
    // orphan) is not stopped by the kernel, and goes on at once.
    raise(sig);
  }
  setHandler(sig, stopHere, 0);
  reenterKeyMode();
  gResumed = 1;
  errno = savedErrno;
}

void installHandlers(bool onTerminal) {
  static bool stopsInstalled = false;
  // The terminal comes back before any signal ends the program.
  addExitHook(restoreTerminal);
  catchEndingSignals();
  if (onTerminal && !stopsInstalled) {
    stopsInstalled = true;
    struct sigaction old;
    if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      setHandler(SIGTSTP, stopHere, 0);
    }
    // No SA_RESTART: a key read gives way, so the screen is drawn again.
    setHandler(SIGCONT, onResume, 0);
  }
}

// Registered after the exit hooks, so run before them: the last output goes
// out before the terminal is put back.
extern "C" void atExit() {
  if (gActive != nullptr) gActive->flush();
}

// Non-canonical, no echo, signals kept, for one key; the settings from the
// start come back when the guard goes.
class KeyMode {
 public:
  explicit KeyMode(int fd) : fd_(fd) {
    gKeySettings = gSaved;
    gKeySettings.c_lflag &= ~(ICANON | ECHO | ECHONL);
    gKeySettings.c_lflag |= ISIG;
    gKeySettings.c_cc[VMIN] = 1;
    gKeySettings.c_cc[VTIME] = 0;
    gInKeyMode = 1;
    tcsetattr(fd_, TCSANOW, &gKeySettings);
  }
  ~KeyMode() {
    gInKeyMode = 0;
    tcsetattr(fd_, TCSANOW, &gSaved);
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

 private:
  int fd_;
};

}  // namespace

PosixConsole::PosixConsole(int inFd, int outFd)
    : inFd_(inFd),
      outFd_(outFd),
      inTerminal_(isatty(inFd) == 1),
      outTerminal_(isatty(outFd) == 1) {
  if (outTerminal_) utf8_ = localeIsUtf8();
  if (inTerminal_ && tcgetattr(inFd_, &gSaved) == 0) {
    gTerminalFd = inFd_;
    gHaveSaved = 1;
  } else {
    inTerminal_ = false;  // a terminal whose settings we cannot keep
  }
  installHandlers(inTerminal_);
  gActive = this;
  static bool registered = false;
  if (!registered) registered = std::atexit(atExit) == 0;
}

PosixConsole::~PosixConsole() {
  flush();
  if (inTerminal_) {
    restoreTerminal();
    gHaveSaved = 0;
  }
  if (gActive == this) gActive = nullptr;
}

void PosixConsole::write(const char* data, size_t size) {
  if (outTerminal_) {
    const size_t start = out_.size();
    renderForTerminal(data, size, utf8_, &out_);
    // What the screen shows since its clear, to draw it again after a stop.
    if (screen_.size() < kScreenLimit) screen_.append(out_, start);
  } else {
    out_.append(data, size);
  }
  if (outTerminal_ || out_.size() >= kOutLimit) flush();
}

void PosixConsole::writeTyped(const char* data, size_t size) {
  if (!outTerminal_) {
    write(data, size);
    return;
  }
  const size_t start = out_.size();
  renderTypedForTerminal(data, size, utf8_, &out_);
  if (screen_.size() < kScreenLimit) screen_.append(out_, start);
  flush();
}

void PosixConsole::clearScreen() {
  out_ += kClear;
  screen_.clear();
  if (out_.size() >= kOutLimit) flush();
}

void PosixConsole::flush() {
  size_t done = 0;
  while (done < out_.size()) {
    ssize_t n = ::write(outFd_, out_.data() + done, out_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere to write: the text is lost, not retried
    done += static_cast<size_t>(n);
  }
  out_.clear();
}

bool PosixConsole::fillStream() {
  inPos_ = inEnd_ = 0;
  // Once ended, stay ended: a terminal would otherwise block again.
  while (!ended_) {
    // Drawn again after a stop, whether it came during the read (which it
    // ends) or before the read began.
    if (gResumed) redraw();
    ssize_t n = ::read(inFd_, in_, sizeof in_);
    if (n > 0) {
      inEnd_ = static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    ended_ = true;
  }
  return false;
}

void PosixConsole::redraw() {
  gResumed = 0;
  if (!outTerminal_) return;
  out_ = kClear + screen_;
  flush();
}

bool PosixConsole::readLine(std::string* line) {
  flush();
  bool got = false;
  for (;;) {
    if (inPos_ == inEnd_ && !fillStream()) return got;
    const char* start = in_ + inPos_;
    const size_t avail = inEnd_ - inPos_;
    const void* nl = std::memchr(start, '\n', avail);
    const size_t n =
        nl != nullptr ? static_cast<const char*>(nl) - start + 1 : avail;
    line->append(start, n);
    inPos_ += n;
    got = true;
    if (nl != nullptr) return true;
  }
}

int PosixConsole::readKeyByte() {
  flush();
  if (inPos_ == inEnd_) {
    bool got;
    if (inTerminal_) {
      KeyMode key(inFd_);
      got = fillStream();
    } else {
      got = fillStream();
    }
    if (!got) return -1;
  }
  return static_cast<unsigned char>(in_[inPos_++]);
}

void PosixConsole::flushTypeAhead() {
  if (!inTerminal_) return;  // a pipe's bytes are the script, not type-ahead
  tcflush(inFd_, TCIFLUSH);
  inPos_ = inEnd_ = 0;
}
