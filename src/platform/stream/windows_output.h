// An Output over a Windows standard handle, buffered.
#ifndef QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_
#define QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_

#include <string>

#include "platform/stream/output.h"

class WindowsOutput : public Output {
 public:
  // stream: 1 for standard output, 2 for standard error.
  explicit WindowsOutput(int stream);
  // Flushes what is held.
  ~WindowsOutput() override;
  WindowsOutput(const WindowsOutput&) = delete;
  WindowsOutput& operator=(const WindowsOutput&) = delete;

  using Output::write;
  bool write(const char* data, size_t size) override;
  bool flush() override;
  bool readerGone() const override { return gone_; }
  PlatformError lastError() const override { return error_; }

 private:
  void* handle_;
  std::string held_;
  bool failed_ = false;
  bool gone_ = false;
  PlatformError error_ = PlatformError::kNone;
};

#endif  // QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_
