// Bytes from files (tag texts, names) on their way to the screen.
#ifndef QUAVRIX_SCREEN_FILE_TEXT_H_
#define QUAVRIX_SCREEN_FILE_TEXT_H_

#include <cstddef>
#include <string>

// The text as it is to be printed. On a terminal, a tab or line end in it
// becomes DEL, which the console shows as its stand-in like every other
// control byte, so file data can never start a screen line of its own; the
// text keeps one byte per column, so printf widths still line up. On a pipe
// the bytes stay exactly as they are.
std::string fileText(const char* text);
// The same for `size` bytes that need not end in a terminator.
std::string fileText(const char* data, size_t size);
// The same without allocating, for a screen of rows: text itself on a pipe,
// else its shown form in buf (bufSize bytes; a longer text is cut there).
const char* fileText(const char* text, char* buf, size_t bufSize);

#endif  // QUAVRIX_SCREEN_FILE_TEXT_H_
