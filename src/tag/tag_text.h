// Tag texts turned into the one-byte character set the catalogue shows:
// ISO-8859-1, with the characters that Windows-1252 adds in 0x80-0x9F.
#ifndef QUAVRIX_TAG_TAG_TEXT_H_
#define QUAVRIX_TAG_TAG_TEXT_H_

#include <cstddef>
#include <cstdint>

// The text encodings of ID3v2, by the byte that leads a text frame.
enum class TextEncoding : uint8_t {
  kLatin1 = 0,   // ISO-8859-1 (bytes kept as they are)
  kUtf16 = 1,    // UTF-16 with a byte order mark, or without one (guessed)
  kUtf16Be = 2,  // UTF-16, big-endian
  kUtf8 = 3,
};

// The length in bytes of the text at p (n bytes) up to its terminator: a
// zero byte, or for UTF-16 a zero pair at an even place; n when there is
// none. *next is where what follows the terminator begins (at most n).
size_t textLength(const uint8_t* p, size_t n, TextEncoding encoding,
                  size_t* next);

// Converts the n bytes at p, which hold no terminator, into at most cap
// bytes at out, and returns how many it wrote. A character that has no
// one-byte form, and a broken sequence, become '?'. Nothing is terminated.
size_t convertText(const uint8_t* p, size_t n, TextEncoding encoding, char* out,
                   size_t cap);

#endif  // QUAVRIX_TAG_TAG_TEXT_H_
