// An Output that holds small writes and sends them out in large ones; each
// OS gives only the sending.
#ifndef QUAVRIX_PLATFORM_STREAM_HELD_OUTPUT_H_
#define QUAVRIX_PLATFORM_STREAM_HELD_OUTPUT_H_

#include <string>

#include "platform/stream/output.h"

class HeldOutput : public Output {
 public:
  HeldOutput() = default;
  HeldOutput(const HeldOutput&) = delete;
  HeldOutput& operator=(const HeldOutput&) = delete;

  using Output::write;
  bool write(const char* data, size_t size) override;
  bool flush() override;
  bool readerGone() const override { return gone_; }
  PlatformError lastError() const override { return error_; }

 protected:
  // Sends some of data[0..size): how many bytes went, or 0 on a failure,
  // with *error what it was and *gone whether the reader went away. A
  // subclass's destructor calls flush(), as a base's cannot reach send().
  virtual size_t send(const char* data, size_t size, PlatformError* error,
                      bool* gone) = 0;

 private:
  std::string held_;
  bool failed_ = false;
  bool gone_ = false;
  PlatformError error_ = PlatformError::kNone;
};

#endif  // QUAVRIX_PLATFORM_STREAM_HELD_OUTPUT_H_
