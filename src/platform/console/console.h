// The console: screen output and the three kinds of keyboard input that
// every screen uses (the typed line, single key presses, and the discard).
#ifndef QUAVRIX_PLATFORM_CONSOLE_CONSOLE_H_
#define QUAVRIX_PLATFORM_CONSOLE_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <string>

// The typed-line logic lives here, once, over two primitives that each
// implementation supplies: fetch the next typed line, and fetch one key.
class Console {
 public:
  virtual ~Console() = default;

  // Writes text at the cursor. On a terminal the bytes are rendered so that
  // none can act as a control sequence; on a pipe they go out unchanged.
  virtual void write(const char* data, size_t size) = 0;
  // Writes back text the user typed (a path), which is in the terminal's own
  // encoding: on a terminal its letters are shown as typed and only control
  // bytes become stand-ins; on a pipe the bytes go out unchanged.
  virtual void writeTyped(const char* data, size_t size) { write(data, size); }
  // Clears the screen and homes the cursor: ESC [ H ESC [ 2 J.
  virtual void clearScreen() = 0;
  // Sends out whatever output is still buffered, before another program
  // takes over the terminal.
  virtual void flush() {}
  // True when output reaches a terminal, where bytes from files must not lay
  // out the screen (see fileText in screen/).
  virtual bool outputIsTerminal() const { return false; }

  // Number: passes over blanks and line ends, then takes an optional sign and
  // decimal digits. A value beyond 16 bits is clamped to -32768 or 32767.
  // Returns false and leaves *target and the typed line alone when no number
  // follows the blanks.
  bool readNumber(int16_t* target);
  // Word: passes over blanks and line ends and takes the characters up to the
  // next blank, tab or line end. Stores at most size - 1 of them with a
  // terminator and returns the word's full length, so a caller sees a cut.
  size_t readWord(char* buf, size_t size);
  // Character: the next character of the typed line; the line end itself on an
  // empty line. -1 once the input has ended.
  int readChar();
  // What remains of the typed line after the last read, without its line
  // end; "" once the line has been read to its end. Takes nothing from it.
  std::string restOfLine() const;
  // Drops what remains of the typed line (and, on a terminal, keys typed
  // ahead).
  void discardInput();
  // One key press, at once, without echo; takes nothing from the typed line.
  // -1 once the input has ended.
  int readKey();

  // Called at end of input, wherever it is met. The program installs one that
  // shows the farewell screen and exits; if it returns, the read that met the
  // end reports that nothing was read.
  using EndOfInputHandler = void (*)();
  void setEndOfInputHandler(EndOfInputHandler handler) { onEnd_ = handler; }

 protected:
  // Appends the next typed line, through its '\n' or to the end of input, to
  // *line. Returns false when the input has ended and nothing was read.
  virtual bool readLine(std::string* line) = 0;
  // The next key byte (0-255), or -1 at end of input.
  virtual int readKeyByte() = 0;
  // Drops keys typed ahead of the program; nothing to do on a pipe.
  virtual void flushTypeAhead() {}

 private:
  // Makes sure an unread character is in the line buffer; false at the end.
  bool fill();
  void endOfInput();

  std::string line_;
  size_t pos_ = 0;
  EndOfInputHandler onEnd_ = nullptr;
};

// mingw's own printf archetype is the old runtime's; the program formats
// with the C99 one there (__USE_MINGW_ANSI_STDIO), so the checks follow it.
#if defined(__MINGW32__)
#define QUAVRIX_PRINTF gnu_printf
#else
#define QUAVRIX_PRINTF printf
#endif

// printf-style output to the installed console.
void cprintf(const char* format, ...)
    __attribute__((format(QUAVRIX_PRINTF, 1, 2)));
// Writes a text as it stands.
void cputs(const char* text);
// Writes back a text the user typed (Console::writeTyped).
void cputsTyped(const char* text);

#endif  // QUAVRIX_PLATFORM_CONSOLE_CONSOLE_H_
