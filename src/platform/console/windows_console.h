// The console over the process's standard handles: a Windows console or a
// pipe (or file).
#ifndef QUAVRIX_PLATFORM_CONSOLE_WINDOWS_CONSOLE_H_
#define QUAVRIX_PLATFORM_CONSOLE_WINDOWS_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console/console.h"

// On a console, a typed line is read in the console's own line mode (echoed,
// edited by the user, ENTER ends it) and handed on in UTF-8; a key is read
// with line mode and echo off, and the mode from the start comes back after
// it, at exit, on Ctrl-C and Ctrl-Break and when the window is closed. Text
// goes out as wide characters by the rules of renderForTerminal, and the
// screen is cleared through the console. On a pipe the bytes go in and out
// unchanged, the screen is cleared with ESC [ H ESC [ 2 J, and no console
// call is made, so the output is that of the POSIX program byte for byte.
// Only one WindowsConsole should exist at a time.
class WindowsConsole : public Console {
 public:
  WindowsConsole();
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void write(const char* data, size_t size) override;
  // On a console rendered by renderTypedForConsole.
  void writeTyped(const char* data, size_t size) override;
  void clearScreen() override;
  void flush() override;
  bool outputIsTerminal() const override { return outConsole_; }

 protected:
  bool readLine(std::string* line) override;
  int readKeyByte() override;
  void flushTypeAhead() override;

 private:
  // Writes wide text to the console; gives up on a write error.
  void writeWide(const std::u16string& wide);
  // Reads the next chunk of a piped input; false at its end.
  bool fillStream();
  // Reads one line typed at the console into the stream buffer.
  bool fillTyped();

  void* in_;
  void* out_;
  bool inConsole_ = false;
  bool outConsole_ = false;
  bool ended_ = false;
  std::string pending_;  // output not yet written
  std::string stream_;   // input read but not yet taken
  size_t streamPos_ = 0;
};

#endif  // QUAVRIX_PLATFORM_CONSOLE_WINDOWS_CONSOLE_H_
