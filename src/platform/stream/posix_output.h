// An Output over a POSIX file descriptor, buffered.
#ifndef QUAVRIX_PLATFORM_STREAM_POSIX_OUTPUT_H_
#define QUAVRIX_PLATFORM_STREAM_POSIX_OUTPUT_H_

#include <string>

#include "platform/stream/output.h"

class PosixOutput : public Output {
 public:
  explicit PosixOutput(int fd) : fd_(fd) {}
  // Flushes what is held.
  ~PosixOutput() override;
  PosixOutput(const PosixOutput&) = delete;
  PosixOutput& operator=(const PosixOutput&) = delete;

  using Output::write;
  bool write(const char* data, size_t size) override;
  bool flush() override;
  bool readerGone() const override { return gone_; }
  PlatformError lastError() const override { return error_; }

 private:
  int fd_;
  std::string held_;
  bool failed_ = false;
  bool gone_ = false;
  PlatformError error_ = PlatformError::kNone;
};

#endif  // QUAVRIX_PLATFORM_STREAM_POSIX_OUTPUT_H_
