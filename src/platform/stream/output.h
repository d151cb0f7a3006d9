// A byte stream out of the program that is not the console: standard output
// for listings and usage texts, standard error for one-line errors. Bytes go
// out exactly as given, on a terminal too.
#ifndef QUAVRIX_PLATFORM_STREAM_OUTPUT_H_
#define QUAVRIX_PLATFORM_STREAM_OUTPUT_H_

#include <cstddef>
#include <string_view>

#include "platform/disk/error.h"

class Output {
 public:
  virtual ~Output() = default;
  // Takes the bytes, perhaps holding them until flush(). False once any
  // write of this stream has failed; later writes are dropped.
  virtual bool write(const char* data, size_t size) = 0;
  bool write(std::string_view text) { return write(text.data(), text.size()); }
  // Sends out held bytes; false once any write has failed.
  virtual bool flush() = 0;
  // True when the failure was the reader going away (a pipe closed early,
  // as by `| head`), which is no error of ours.
  virtual bool readerGone() const { return false; }
  // What the failure was; kNone while every write succeeded.
  virtual PlatformError lastError() const { return PlatformError::kNone; }
  // True when the stream goes to a terminal (or a console), where a line
  // that is redrawn in place can show progress.
  virtual bool isTerminal() const { return false; }
};

// Makes a write to a closed pipe, or past the file-size limit, fail with an
// error the program can see, instead of ending the program with SIGPIPE or
// SIGXFSZ (POSIX; on Windows such a write fails anyway). The setting is
// inherited by programs started afterwards, so only a run that starts none
// calls it.
void ignoreWriteSignals();

#endif  // QUAVRIX_PLATFORM_STREAM_OUTPUT_H_
