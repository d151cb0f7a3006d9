/*
 * Turns bytes that may hold control codes into text fit to show. Raw bytes go one at a time
 * through shownCodePoint, which the UTF-8 and UTF-16 outputs share, so both show the same
 * character. Typed text is first tried as UTF-8 by printableUtf8, and a byte that starts no
 * printable sequence falls back to the one-byte rules. withoutControls keeps its input's encoding
 * and replaces just the controls, using utf8Length to tell a continuation byte from a raw C1 byte.
 * The render functions append to *out and never clear it.
 */
#include "platform/console/terminal_text.h"

#include <cstdint>
#include <string>

#include "platform/dos/cp1252.h"

namespace {

constexpr uint16_t kReplacement = 0xFFFD;

// Three bytes are enough, since a 16-bit code ends at U+FFFF: 0x20AC gives E2 82 AC.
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

// The length of the valid UTF-8 sequence at text[at], or 0 when there is
// none (a stray byte, an overlong form, a surrogate, past U+10FFFF).
size_t utf8Length(const std::string& text, size_t at, uint32_t* code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t n;
  uint32_t least;
  // C0 and C1 could only start overlong forms, and F5 up would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, least = 0x80, *code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, least = 0x800, *code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, least = 0x10000, *code = lead & 0x07;
  } else {
    return 0;
  }
  // The caller keeps at below text.size(), so the subtraction can't wrap.
  if (text.size() - at < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    *code = (*code << 6) | (b & 0x3F);
  }
  const bool surrogate = *code >= 0xD800 && *code <= 0xDFFF;
  // E0 82 9B decodes to 0x9B, below the 0x800 a three-byte form must reach, so it counts as no
  // sequence.
  return *code < least || *code > 0x10FFFF || surrogate ? 0 : n;
}

// The length of the well-formed UTF-8 sequence of a printable character
// (U+00A0 up, no surrogate, no overlong form) at data[0..size), and its code
// point; 0 when the bytes there are none.
size_t printableUtf8(const unsigned char* data, size_t size, uint32_t* code) {
  const unsigned char b = data[0];
  size_t n;
  uint32_t c, least;
  if (b >= 0xC2 && b <= 0xDF) {
    // The floor is 0xA0, not 0x80, so that C2 9B (U+009B) is refused and its two bytes are shown
    // singly.
    n = 2, c = b & 0x1F, least = 0xA0;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, c = b & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (n > size) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((data[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (data[i] & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return n;
}

}  // namespace

std::string withoutControls(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t n = utf8Length(text, i, &code);
    if (n > 0) {
      // A decoded sequence is at least U+0080, so this catches C1 alone; its two bytes become one
      // '?'.
      if (code <= 0x9F) {
        out += '?';  // a C1 control, in UTF-8
      } else {
        out.append(text, i, n);
      }
      i += n;
      continue;
    }
    // Only one byte is taken, so decoding starts afresh at the next: E2 9B at the end of the text
    // gives E2, then '?'.
    const unsigned char b = static_cast<unsigned char>(text[i++]);
    out += b < 0x20 || (b >= 0x7F && b <= 0x9F) ? '?' : static_cast<char>(b);
  }
  return out;
}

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

void renderTypedForTerminal(const char* data, size_t size, bool utf8,
                            std::string* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    uint32_t code;
    // code is set only when n > 0. Without utf8 nothing is decoded, so C3 89 comes out as C3 and
    // '?'.
    const size_t n = utf8 ? printableUtf8(bytes + i, size - i, &code) : 0;
    if (n > 0) {
      out->append(data + i, n);
      i += n;
    } else {
      renderForTerminal(data + i, 1, utf8, out);
      ++i;
    }
  }
}

void renderTypedForConsole(const char* data, size_t size, std::u16string* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    uint32_t code;
    const size_t n = printableUtf8(bytes + i, size - i, &code);
    if (n == 0) {
      out->push_back(static_cast<char16_t>(shownCodePoint(bytes[i])));
      ++i;
      continue;
    }
    // Past U+FFFF a character takes a surrogate pair: U+1F3B5 less 0x10000 is 0xF3B5, whose upper
    // bits give D83C and lower ten DFB5.
    if (code >= 0x10000) {
      code -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 | (code >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(code));
    }
    i += n;
  }
}
