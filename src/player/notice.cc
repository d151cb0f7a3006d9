#include "player/notice.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console/terminal_text.h"
#include "platform/signals/posix_signals.h"
#include "player/interrupt.h"

namespace {

// The settings the key wait puts back; a handler reads them, so they are
// complete before the flag is set.
struct termios savedSettings;
struct termios keySettings;
volatile sig_atomic_t gInKeyWait = 0;

// After Ctrl-Z and fg the shell hands the terminal back in its own line
// mode: the key would need ENTER and be echoed.
extern "C" void reenterKeyWait(int) {
  const int savedErrno = errno;
  if (gInKeyWait) tcsetattr(STDIN_FILENO, TCSANOW, &keySettings);
  errno = savedErrno;
}

// A signal that ends the player while the key is awaited must not leave the
// terminal without echo.
void restoreAfterKeyWait() {
  if (gInKeyWait) tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
}

// Takes one byte; gives up at the end of input, on an error, on Ctrl-C or
// on SIGTERM or SIGHUP.
void readOneByte() {
  char byte;
  while (read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR &&
         !wasInterrupted() && endingSignal() == 0) {
  }
}

// The program's one terminal filter: no byte of a name acts on the
// terminal, C1 controls (8-bit or in UTF-8) included. A tab or line end in
// a name becomes DEL first, so it too shows as the stand-in.
void writeLine(int fd, const std::string& line) {
  std::string data = line;
  for (char& c : data) {
    if (c == '\t' || c == '\n') c = '\x7f';
  }
  const bool utf8 = isatty(fd) == 1 && localeIsUtf8();
  std::string text;
  renderForTerminal(data.data(), data.size(), utf8, &text);
  text += '\n';
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void tellUser(const std::string& line) { writeLine(STDERR_FILENO, line); }

void tellResult(const std::string& line) { writeLine(STDOUT_FILENO, line); }

void waitForKey() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
    readOneByte();
    dieOfEndingSignal();
    return;
  }
  addExitHook(restoreAfterKeyWait);
  keySettings = savedSettings;
  keySettings.c_lflag &= ~(ICANON | ECHO);
  keySettings.c_cc[VMIN] = 1;
  keySettings.c_cc[VTIME] = 0;
  struct sigaction resume = {}, oldResume;
  resume.sa_handler = reenterKeyWait;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, &oldResume);
  gInKeyWait = 1;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &keySettings);  // drops keys typed earlier
  readOneByte();
  tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
  gInKeyWait = 0;
  sigaction(SIGCONT, &oldResume, nullptr);
  // A SIGTERM or SIGHUP ended the wait: the player ends of it, the terminal
  // put back.
  dieOfEndingSignal();
}
