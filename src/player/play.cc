#include "player/play.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/launch/posix_process.h"
#include "platform/signals/posix_signals.h"
#include "player/interrupt.h"

namespace {

constexpr size_t kSaidLimit = 2048;  // the tail of a decoder's complaints

// A file that is gone from its directory as soon as it is made.
int scratchFile() {
  const char* dir = getenv("TMPDIR");
  std::string path =
      std::string(dir != nullptr && dir[0] == '/' ? dir : "/tmp") +
      "/quavrix-player.XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

// The last kSaidLimit bytes of the scratch file, from a line start.
std::string tailOf(int fd) {
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) return "";
  const off_t from =
      end > static_cast<off_t>(kSaidLimit) ? end - kSaidLimit : 0;
  std::string text(static_cast<size_t>(end - from), '\0');
  ssize_t n = pread(fd, text.data(), text.size(), from);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (from > 0) {
    const size_t nl = text.find('\n');
    text.erase(0, nl == std::string::npos ? 0 : nl + 1);
  }
  return text;
}

// True when the scratch file holds `words` anywhere: a decoder's status
// lines may have pushed them out of its tail.
bool holds(int fd, const char* words) {
  if (words == nullptr) return false;
  const size_t length = strlen(words);
  std::string window;
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    window.append(buf, static_cast<size_t>(n));
    if (window.find(words) != std::string::npos) return true;
    // What may begin the words across the next read.
    window.erase(0, window.size() - std::min(window.size(), length - 1));
  }
}

// Waits up to ms for the decoder; true when it has ended.
bool reapWithin(pid_t pid, int* status, int ms) {
  for (int waited = 0;; waited += 10) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (waited >= ms) return false;
    poll(nullptr, 0, 10);
  }
}

// Only ends a sigsuspend: the decoder is reaped by its pid.
void wakeOnChild(int) {}

// Passes the stop on, then SIGTERM, then SIGKILL, each after a grace.
void stopDecoder(pid_t pid, int first, int* status) {
  for (int sig : {first, SIGTERM, SIGKILL}) {
    kill(pid, sig);
    if (reapWithin(pid, status, kGraceMs)) return;
  }
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// Waits for the decoder `pid` to end, its wait status in *status; a Ctrl-C
// or an ending signal stops it first (true then).
bool waitForDecoder(pid_t pid, int* status) {
  bool stopped = false;
  // A stop that came before the wait began must not be missed: the signals
  // are held off between the look at their flags and the wait, and
  // sigsuspend lets them in, with the decoder's end (SIGCHLD), at once.
  sigset_t held;
  sigemptyset(&held);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) {
    sigaddset(&held, sig);
  }
  ScopedSignalMask hold(SIG_BLOCK, held);
  struct sigaction wake = {}, oldChild;
  wake.sa_handler = wakeOnChild;
  sigemptyset(&wake.sa_mask);
  sigaction(SIGCHLD, &wake, &oldChild);
  for (;;) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (wasInterrupted() || endingSignal() != 0) {
      stopDecoder(pid, endingSignal() != 0 ? endingSignal() : SIGINT, status);
      stopped = true;
      break;
    }
    sigsuspend(&hold.before());
  }
  sigaction(SIGCHLD, &oldChild, nullptr);
  return stopped;
}

}  // namespace

PlayEnd playSong(const Decoder& decoder, const std::string& song,
                 std::string* said) {
  said->clear();
  std::vector<std::string> args =
      decoderArgs(decoder, song, isatty(STDIN_FILENO) != 0);
  // The decoder meets Ctrl-C as it does when run by hand, whatever the player
  // or the program that started it does with the signal.
  const int log = scratchFile();
  const pid_t pid =
      spawnProgram(decoder.path, args,
                   {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}, log);
  if (pid < 0) {
    if (log >= 0) close(log);
    return PlayEnd::kNotStarted;
  }

  int status = 0;
  const bool stopped = waitForDecoder(pid, &status);
  const bool byCtrlC = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
  PlayEnd end = PlayEnd::kEnded;
  if (stopped || wasInterrupted() || endingSignal() != 0 || byCtrlC) {
    end = PlayEnd::kInterrupted;
  } else if (log >= 0 && holds(log, noSoundOutputWords(decoder))) {
    end = PlayEnd::kNoSound;
    *said = tailOf(log);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    end = PlayEnd::kFailed;
    if (log >= 0) *said = tailOf(log);
  }
  if (log >= 0) close(log);
  return end;
}
