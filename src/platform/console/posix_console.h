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
// every way out (normal end, exit, signals); on a pipe no
// terminal call is made. Every signal that would end the program puts the
// terminal back first (and removes unfinished part files); on a terminal,
// Ctrl-Z restores it before the stop, and after a continue a key read takes
// up its mode again and the screen is drawn anew. SIGXFSZ is ignored, so a
// write past the file-size limit fails instead of killing the program. Only
// one PosixConsole should exist at a time.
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
  // On an output terminal rendered by renderTypedForTerminal.
  void writeTyped(const char* data, size_t size) override;
  // Goes out raw on a terminal and a pipe alike.
  void clearScreen() override;
  // Writes out everything buffered; gives up on a write error.
  void flush() override;
  bool outputIsTerminal() const override { return outTerminal_; }

 protected:
  bool readLine(std::string* line) override;
  int readKeyByte() override;
  void flushTypeAhead() override;

 private:
  // Reads the next chunk into the stream buffer; false at end of input (a
  // read of 0 bytes, or an error other than EINTR).
  bool fillStream();
  // Clears the terminal and writes again what the screen showed: after a
  // stop (Ctrl-Z, fg) the shell has drawn over it.
  void redraw();

  int inFd_;
  int outFd_;
  bool inTerminal_;
  bool outTerminal_;
  bool utf8_ = false;
  bool ended_ = false;
  std::string out_;
  std::string screen_;  // rendered output since the last clear
  char in_[4096];
  size_t inPos_ = 0;
  size_t inEnd_ = 0;
};

#endif  // QUAVRIX_PLATFORM_CONSOLE_POSIX_CONSOLE_H_
