#include "platform/stream/posix_output.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "platform/disk/posix_error.h"

namespace {

constexpr size_t kHoldLimit = 64 * 1024;

}  // namespace

PosixOutput::~PosixOutput() { flush(); }

bool PosixOutput::write(const char* data, size_t size) {
  if (failed_) return false;
  held_.append(data, size);
  if (held_.size() >= kHoldLimit) return flush();
  return true;
}

bool PosixOutput::flush() {
  size_t sent = 0;
  while (!failed_ && sent < held_.size()) {
    ssize_t n = ::write(fd_, held_.data() + sent, held_.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      failed_ = true;
      gone_ = errno == EPIPE;
      error_ = errorFromErrno(errno);
    }
  }
  held_.clear();
  return !failed_;
}

void ignoreBrokenPipe() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}
