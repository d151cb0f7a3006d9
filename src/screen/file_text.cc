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
