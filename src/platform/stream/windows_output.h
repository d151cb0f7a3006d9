// An Output over a Windows standard handle, buffered.
#ifndef QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_
#define QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_

#include "platform/stream/held_output.h"

class WindowsOutput : public HeldOutput {
 public:
  // stream: 1 for standard output, 2 for standard error.
  explicit WindowsOutput(int stream);
  // Flushes what is held.
  ~WindowsOutput() override { flush(); }
  bool isTerminal() const override;

 private:
  size_t send(const char* data, size_t size, PlatformError* error,
              bool* gone) override;

  void* handle_;
};

#endif  // QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_
