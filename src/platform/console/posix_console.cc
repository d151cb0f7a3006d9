#include "platform/console/posix_console.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/console/terminal_text.h"

namespace {

constexpr char kClear[] = "\x1b[H\x1b[2J";
constexpr size_t kOutLimit = 8192;  // flush once this much is buffered

// The terminal's settings from the start. The signal handler reads them, so
// they are plain globals written before any handler is installed.
int gTerminalFd = -1;
termios gSaved;
volatile sig_atomic_t gHaveSaved = 0;

PosixConsole* gActive = nullptr;  // flushed at exit

void restoreTerminal() {
  if (gHaveSaved) tcsetattr(gTerminalFd, TCSANOW, &gSaved);
}

extern "C" void restoreAndRaise(int sig) {
  // SA_RESETHAND has put the default action back; the raised signal is
  // delivered with it once the handler returns.
  const int savedErrno = errno;
  restoreTerminal();
  raise(sig);
  errno = savedErrno;
}

extern "C" void atExit() {
  if (gActive != nullptr) gActive->flush();
  restoreTerminal();
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
      continue;  // started with it ignored (nohup): keep it so
    }
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = restoreAndRaise;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESETHAND;
    sigaction(sig, &act, nullptr);
  }
}

// Non-canonical, no echo, signals kept, for one key; the settings from the
// start come back when the guard goes.
class KeyMode {
 public:
  explicit KeyMode(int fd) : fd_(fd) {
    termios raw = gSaved;
    raw.c_lflag &= ~(ICANON | ECHO | ECHONL);
    raw.c_lflag |= ISIG;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &raw);
  }
  ~KeyMode() { tcsetattr(fd_, TCSANOW, &gSaved); }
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
    installHandlers();
  } else {
    inTerminal_ = false;  // a terminal whose settings we cannot keep
  }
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
    renderForTerminal(data, size, utf8_, &out_);
  } else {
    out_.append(data, size);
  }
  if (outTerminal_ || out_.size() >= kOutLimit) flush();
}

void PosixConsole::clearScreen() {
  out_ += kClear;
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
