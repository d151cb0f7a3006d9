/*
 * Checks the conversion of tag text to one-byte characters and the search for its terminator, on
 * literal bytes held in memory. The conversion cases go through one helper that owns the output
 * buffer, while the length cases call the function directly and also check where the next field
 * starts.
 */
#include "tag/tag_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `cap` must stay within the 64 bytes of `out`, since it is passed on as the output limit.
std::string convert(const std::string& in, TextEncoding enc, size_t cap = 30) {
  char out[64];
  size_t n = convertText(reinterpret_cast<const uint8_t*>(in.data()), in.size(),
                         enc, out, cap);
  // Built from the returned count, so the result needs no terminator and may hold zeros.
  return std::string(out, n);
}

TEST(ConvertText, EveryEncodingToOneByteCharacters) {
  using E = TextEncoding;
  struct Case {
    const char* name;
    std::string in;
    E enc;
    std::string want;
  } cases[] = {
      // Latin-1 bytes are kept, the Windows-1252 ones too.
      {"latin1", "Caf\xE9 \x92s", E::kLatin1, "Caf\xE9 \x92s"},
      {"utf8", "Caf\xC3\xA9 \xE2\x82\xAC 1", E::kUtf8, "Caf\xE9 \x80 1"},
      {"utf8 bom", "\xEF\xBB\xBFOK", E::kUtf8, "OK"},
      // A character beyond both sets, a C1 control, broken sequences.
      {"utf8 cjk", "a\xE6\x97\xA5z", E::kUtf8, "a?z"},
      {"utf8 c1", "a\xC2\x85z", E::kUtf8, "a?z"},
      {"utf8 broken", "a\xC3z\xFF\xE2\x82", E::kUtf8, "a?z??"},
      {"utf8 overlong", "\xC0\xAF\xE0\x80\xAF!", E::kUtf8, "?\?\?!"},
      {"utf16 le bom", std::string("\xFF\xFEH\0\xE9\0", 6), E::kUtf16, "H\xE9"},
      {"utf16 be bom", std::string("\xFE\xFF\0H\x20\x19", 6), E::kUtf16,
       "H\x92"},
      {"utf16 no bom le", std::string("H\0i\0", 4), E::kUtf16, "Hi"},
      {"utf16 no bom be", std::string("\0H\0i", 4), E::kUtf16, "Hi"},
      {"utf16be", std::string("\0H\x01\x52", 4), E::kUtf16Be, "H\x8C"},
      // A surrogate pair is one character without a form; a lone one too.
      {"utf16 pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE!\0", 8), E::kUtf16,
       "?!"},
      {"utf16 lone", std::string("\xFF\xFE\x00\xDC!\0", 6), E::kUtf16, "?!"},
      {"utf16 odd byte",
       std::string("\xFF\xFE"
                   "A\0B",
                   5),
       E::kUtf16, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.in, c.enc), c.want);
  }
}

TEST(ConvertText, StopsAtTheCap) {
  EXPECT_EQ(convert("abcdef", TextEncoding::kLatin1, 4), "abcd");
  // The cap counts output characters, not input bytes: four bytes are read here to give two.
  EXPECT_EQ(convert("\xC3\xA9\xC3\xA9\xC3\xA9", TextEncoding::kUtf8, 2),
            "\xE9\xE9");
}

TEST(TextLength, EndsAtTheTerminatorOfItsEncoding) {
  // The explicit length keeps the bytes after the embedded zero.
  const std::string one("ab\0cd", 5);
  size_t next;
  EXPECT_EQ(textLength(reinterpret_cast<const uint8_t*>(one.data()), 5,
                       TextEncoding::kUtf8, &next),
            2u);
  // Two text bytes plus a one-byte terminator.
  EXPECT_EQ(next, 3u);
  // In UTF-16 only a zero pair at an even place ends the text.
  const std::string wide("\x00\x41\x00\x00\x42\x00", 6);
  EXPECT_EQ(textLength(reinterpret_cast<const uint8_t*>(wide.data()), 6,
                       TextEncoding::kUtf16Be, &next),
            2u);
  EXPECT_EQ(next, 4u);
  // The zeros at offsets 1 and 2 belong to different units, so nothing ends the text and `next`
  // stops at the size, 4.
  const std::string odd("\x41\x00\x00\x42", 4);
  EXPECT_EQ(textLength(reinterpret_cast<const uint8_t*>(odd.data()), 4,
                       TextEncoding::kUtf16, &next),
            4u);
  EXPECT_EQ(next, 4u);
}

}  // namespace
