// An Output over a POSIX file descriptor, buffered.
#ifndef QUAVRIX_PLATFORM_STREAM_POSIX_OUTPUT_H_
#define QUAVRIX_PLATFORM_STREAM_POSIX_OUTPUT_H_

#include "platform/stream/held_output.h"

class PosixOutput : public HeldOutput {
 public:
  explicit PosixOutput(int fd) : fd_(fd) {}
  // Flushes what is held.
  ~PosixOutput() override { flush(); }
  bool isTerminal() const override;

 private:
  size_t send(const char* data, size_t size, PlatformError* error,
              bool* gone) override;

  int fd_;
};

#endif  // QUAVRIX_PLATFORM_STREAM_POSIX_OUTPUT_H_
