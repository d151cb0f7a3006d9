#include "player/notice.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "player/interrupt.h"

namespace {

struct termios savedSettings;

// A kill while the key is awaited must not leave the terminal without echo.
void restoreAndDie(int sig) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Takes one byte; gives up at the end of input, on an error or on Ctrl-C.
void readOneByte() {
  char byte;
  while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR &&
         !wasInterrupted()) {
  }
}

}  // namespace

void tellUser(const std::string& line) {
  std::string text;
  for (char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    text += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  text += '\n';
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void waitForKey() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
    readOneByte();
    return;
  }
  struct sigaction restore = {}, oldTerm, oldHup;
  restore.sa_handler = restoreAndDie;
  sigemptyset(&restore.sa_mask);
  sigaction(SIGTERM, &restore, &oldTerm);
  sigaction(SIGHUP, &restore, &oldHup);

  struct termios oneKey = savedSettings;
  oneKey.c_lflag &= ~(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &oneKey);  // drops keys typed earlier
  readOneByte();
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);

  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
}
