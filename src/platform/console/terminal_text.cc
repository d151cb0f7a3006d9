#include "platform/console/terminal_text.h"

#include <cstdint>
#include <string>

#include "platform/dos/cp1252.h"

namespace {

constexpr uint16_t kReplacement = 0xFFFD;

void appendUtf8(uint16_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

uint16_t shownCodePoint(unsigned char b) {
  if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n') return b;
  if (b < 0x80) return kReplacement;  // C0 controls and DEL
  if (b < 0xA0) {
    const uint16_t code = cp1252HighChar(b);
    return code != 0 ? code : kReplacement;
  }
  return b;  // ISO-8859-1 is the first 256 code points
}

void renderForTerminal(const char* data, size_t size, bool utf8,
                       std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n') {
      out->push_back(static_cast<char>(b));
    } else if (!utf8) {
      out->push_back(b >= 0xA0 ? static_cast<char>(b) : '?');
    } else {
      appendUtf8(shownCodePoint(b), out);
    }
  }
}

void renderForConsole(const char* data, size_t size, std::u16string* out) {
  for (size_t i = 0; i < size; ++i) {
    out->push_back(static_cast<char16_t>(
        shownCodePoint(static_cast<unsigned char>(data[i]))));
  }
}
