// The console over POSIX file descriptors: a terminal or a pipe.
#ifndef QUAVRIX_PLATFORM_CONSOLE_POSIX_CONSOLE_H_
#define QUAVRIX_PLATFORM_CONSOLE_POSIX_CONSOLE_H_

#include <cstddef>
#include <string>

#include "platform/console/console.h"

// Input is read in chunks into a stream buffer; a typed line is taken from it
// through its '\n' and a key is the next byte after it. Output is buffered
// and flushed before every blocking read, when the console goes away and at
// exit. When inFd is a terminal its settings are saved once and put back on
// every way out (normal end, exit, SIGINT, SIGTERM, SIGHUP); on a pipe no
// terminal call is made. Only one PosixConsole should exist at a time.
class PosixConsole : public Console {
 public:
  PosixConsole(int inFd, int outFd);
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  // On an output terminal the bytes are rendered by renderForTerminal and
  // sent at once, so that a screen that waits for nothing (the build run's
  // counts) is seen while it runs.
  void write(const char* data, size_t size) override;
  // Goes out raw on a terminal and a pipe alike.
  void clearScreen() override;
  // Writes out everything buffered; gives up on a write error.
  void flush() override;

 protected:
  bool readLine(std::string* line) override;
  int readKeyByte() override;
  void flushTypeAhead() override;

 private:
  // Reads the next chunk into the stream buffer; false at end of input (a
  // read of 0 bytes, or an error other than EINTR).
  bool fillStream();

  int inFd_;
  int outFd_;
  bool inTerminal_;
  bool outTerminal_;
  bool utf8_ = false;
  bool ended_ = false;
  std::string out_;
  char in_[4096];
  size_t inPos_ = 0;
  size_t inEnd_ = 0;
};

#endif  // QUAVRIX_PLATFORM_CONSOLE_POSIX_CONSOLE_H_
