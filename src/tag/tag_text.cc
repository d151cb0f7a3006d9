/*
 * Measures a tag text up to its terminator, then turns it into one output byte per character. Both
 * steps need the same encoding, which sets the terminator's width and how characters are decoded.
 * textLength has to come first, because convertText does not stop at a zero. No state is kept
 * between calls.
 */
#include "tag/tag_text.h"

#include "platform/dos/cp1252.h"

namespace {

char toCp1252(uint32_t c) {
  unsigned char byte;
  return cp1252ByteOf(c, &byte) ? static_cast<char>(byte) : '?';
}

// One UTF-8 character from p (n > 0 bytes): its code point, or 0xFFFD for a
// broken or overlong sequence. *used is at least 1.
uint32_t nextUtf8(const uint8_t* p, size_t n, size_t* used) {
  *used = 1;
  const uint8_t b = p[0];
  if (b < 0x80) return b;
  int more = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
  // 0xF5 and above fell into the three-byte case, so they are refused here; stray continuation
  // bytes and 0xC0 or 0xC1 gave -1.
  if (b >= 0xF5 || more < 0) return 0xFFFD;
  uint32_t c = b & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    // The byte that breaks the sequence is not consumed, so it starts the next character: C3 41
    // gives '?' and then 'A'.
    if (static_cast<size_t>(i) >= n || (p[i] & 0xC0) != 0x80) {
      *used = static_cast<size_t>(i);
      return 0xFFFD;
    }
    c = c << 6 | (p[i] & 0x3F);
  }
  *used = static_cast<size_t>(more) + 1;
  constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return 0xFFFD;
  }
  return c;
}

}  // namespace

size_t textLength(const uint8_t* p, size_t n, TextEncoding encoding,
                  size_t* next) {
  const bool wide =
      encoding == TextEncoding::kUtf16 || encoding == TextEncoding::kUtf16Be;
  if (!wide) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] == 0) {
        *next = i + 1;
        return i;
      }
    }
  } else {
    // Stepping by whole units keeps 41 00 00 42 from ending at its middle zeros, which belong to
    // two characters.
    for (size_t i = 0; i + 1 < n; i += 2) {
      if (p[i] == 0 && p[i + 1] == 0) {
        *next = i + 2;
        return i;
      }
    }
  }
  *next = n;
  return n;
}

size_t convertText(const uint8_t* p, size_t n, TextEncoding encoding, char* out,
                   size_t cap) {
  size_t numOut = 0;
  if (encoding == TextEncoding::kLatin1) {
    for (; numOut < n && numOut < cap; ++numOut) {
      out[numOut] = static_cast<char>(p[numOut]);
    }
    return numOut;
  }
  if (encoding == TextEncoding::kUtf8) {
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
      p += 3;  // a byte order mark
      n -= 3;
    }
    size_t i = 0;
    while (i < n && numOut < cap) {
      size_t used;
      out[numOut++] = toCp1252(nextUtf8(p + i, n - i, &used));
      i += used;
    }
    return numOut;
  }
  bool bigEndian = encoding == TextEncoding::kUtf16Be;
  // A mark overrides even kUtf16Be.
  if (n >= 2 &&
      ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) {
    bigEndian = p[0] == 0xFE;
    p += 2;
    n -= 2;
  } else if (encoding == TextEncoding::kUtf16 && n >= 2) {
    // No mark: most text is Latin, so the zero half of the first character
    // tells the order.
    bigEndian = p[0] == 0 && p[1] != 0;
  }
  size_t i = 0;
  // An odd last byte is dropped.
  while (i + 1 < n && numOut < cap) {
    auto unit = [&](size_t at) -> uint32_t {
      return bigEndian ? uint32_t{p[at]} << 8 | p[at + 1]
                       : uint32_t{p[at + 1]} << 8 | p[at];
    };
    uint32_t c = unit(i);
    i += 2;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      uint32_t low = unit(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, one output byte for four read.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    out[numOut++] = toCp1252(c);
  }
  return numOut;
}
