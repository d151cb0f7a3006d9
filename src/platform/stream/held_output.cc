/*
 * Gathers small writes into one block for the subclass's send(); the first send that takes nothing
 * marks the stream failed for good.
 */
#include "platform/stream/held_output.h"

namespace {

constexpr size_t kHoldLimit = 64 * 1024;

}  // namespace

bool HeldOutput::write(const char* data, size_t size) {
  if (failed_) return false;
  held_.append(data, size);
  if (held_.size() >= kHoldLimit) return flush();
  return true;
}

bool HeldOutput::flush() {
  size_t sent = 0;
  while (!failed_ && sent < held_.size()) {
    const size_t n =
        send(held_.data() + sent, held_.size() - sent, &error_, &gone_);
    if (n == 0) failed_ = true;
    sent += n;
  }
  // Cleared after a failure too, so unsent bytes are dropped and not tried again.
  held_.clear();
  return !failed_;
}
