// An Output that keeps what it is given, and can fail as a closed pipe or a
// full disk does after a number of bytes.
#ifndef QUAVRIX_PLATFORM_TESTING_STRING_OUTPUT_H_
#define QUAVRIX_PLATFORM_TESTING_STRING_OUTPUT_H_

#include <cstddef>
#include <string>

#include "platform/stream/output.h"

class StringOutput : public Output {
 public:
  enum class Fault { kNone, kReaderGone, kNoSpace };

  StringOutput() = default;
  // Takes `capacity` bytes, then fails with `fault`.
  StringOutput(size_t capacity, Fault fault)
      : capacity_(capacity), fault_(fault) {}

  using Output::write;
  bool write(const char* data, size_t size) override {
    if (failed_) return false;
    if (fault_ != Fault::kNone && text_.size() + size > capacity_) {
      text_.append(data, capacity_ - text_.size());
      failed_ = true;
      return false;
    }
    text_.append(data, size);
    return true;
  }
  bool flush() override { return !failed_; }
  bool readerGone() const override {
    return failed_ && fault_ == Fault::kReaderGone;
  }
  PlatformError lastError() const override {
    if (!failed_) return PlatformError::kNone;
    return fault_ == Fault::kNoSpace ? PlatformError::kNoSpace
                                     : PlatformError::kOther;
  }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
  size_t capacity_ = 0;
  Fault fault_ = Fault::kNone;
  bool failed_ = false;
};

#endif  // QUAVRIX_PLATFORM_TESTING_STRING_OUTPUT_H_
