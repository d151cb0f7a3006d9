/*
 * Sends held blocks to a file descriptor with write(), returning after the first call that takes
 * any bytes and leaving the rest to the loop in flush().
 */
#include "platform/stream/posix_output.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "platform/disk/posix_error.h"

size_t PosixOutput::send(const char* data, size_t size, PlatformError* error,
                         bool* gone) {
  for (;;) {
    const ssize_t n = ::write(fd_, data, size);
    if (n > 0) return static_cast<size_t>(n);
    // A signal came before any byte went; returning 0 here would fail the stream for good.
    if (n < 0 && errno == EINTR) continue;
    *gone = n < 0 && errno == EPIPE;
    *error = n < 0 ? errorFromErrno(errno) : PlatformError::kOther;
    return 0;
  }
}

bool PosixOutput::isTerminal() const { return isatty(fd_) == 1; }

void ignoreWriteSignals() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}
