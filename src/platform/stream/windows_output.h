// An Output over a Windows standard handle, buffered. To a console the
// UTF-8 text goes out as wide characters, which the console shows whatever
// its code page; to a pipe or a file the bytes go out as they are, or, for
// legacy text, turned into the ANSI code page ('?' where it has no such
// character).
#ifndef QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_
#define QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_

#include <string>
#include <string_view>

#include "platform/stream/held_output.h"

class WindowsOutput : public HeldOutput {
 public:
  // stream: 1 for standard output, 2 for standard error.
  explicit WindowsOutput(int stream, bool legacyText = false);
  // Flushes what is held.
  ~WindowsOutput() override;
  bool isTerminal() const override;

 private:
  size_t send(const char* data, size_t size, PlatformError* error,
              bool* gone) override;
  // Sends whole characters of UTF-8 text to the console or, as legacy text,
  // to the handle; false on a failure.
  bool sendText(std::string_view text, PlatformError* error, bool* gone);

  void* handle_;
  bool console_ = false;
  bool legacy_ = false;
  std::string unfinished_;  // a character's first bytes, the rest to come
};

#endif  // QUAVRIX_PLATFORM_STREAM_WINDOWS_OUTPUT_H_
