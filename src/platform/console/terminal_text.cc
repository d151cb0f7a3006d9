#include "platform/console/terminal_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// CP1252 for 0x80-0x9F; 0 marks the five unused slots.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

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

void renderForTerminal(const char* data, size_t size, bool utf8,
                       std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n') {
      out->push_back(static_cast<char>(b));
    } else if (!utf8) {
      out->push_back(b >= 0xA0 ? static_cast<char>(b) : '?');
    } else if (b < 0x80) {
      appendUtf8(kReplacement, out);  // C0 controls and DEL
    } else if (b < 0xA0) {
      const uint16_t code = kCp1252High[b - 0x80];
      appendUtf8(code != 0 ? code : kReplacement, out);
    } else {
      appendUtf8(b, out);  // ISO-8859-1 is the first 256 code points
    }
  }
}

bool localeIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                  std::strcmp(codeset, "utf8") == 0);
  }
  // The program's own character classes stay those of the C locale.
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}
