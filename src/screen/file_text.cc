/*
 * Copies file text for display, replacing tabs and line ends only when the output is a terminal.
 */
#include "screen/file_text.h"

#include <cstring>

#include "platform/platform.h"

std::string fileText(const char* text) {
  return fileText(text, std::strlen(text));
}

std::string fileText(const char* data, size_t size) {
  std::string shown(data, size);
  if (!console().outputIsTerminal()) return shown;
  for (char& c : shown) {
    if (c == '\t' || c == '\n') c = '\x7f';
  }
  return shown;
}

const char* fileText(const char* text, char* buf, size_t bufSize) {
  if (!console().outputIsTerminal()) return text;
  size_t n = std::strlen(text);
  // Keeps a byte for the terminator: a bufSize of 5 shows four characters. bufSize must be at
  // least 1.
  if (n >= bufSize) n = bufSize - 1;
  for (size_t i = 0; i < n; ++i) {
    buf[i] = text[i] == '\t' || text[i] == '\n' ? '\x7f' : text[i];
  }
  buf[n] = '\0';
  return buf;
}
