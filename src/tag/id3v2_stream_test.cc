#include "tag/id3v2_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// The source's bytes, of which only the first `numGood` can be read.
struct Source {
  std::string bytes;
  size_t numGood = std::string::npos;
};

size_t readSource(const void* context, uint32_t pos, uint8_t* buf, size_t n) {
  const Source* s = static_cast<const Source*>(context);
  const size_t end = std::min(s->bytes.size(), s->numGood);
  if (pos >= end) return 0;
  n = std::min(n, end - pos);
  std::memcpy(buf, s->bytes.data() + pos, n);
  return n;
}

std::string readAt(UnsyncStream* s, uint32_t pos, size_t n) {
  std::string out(n, '\0');
  out.resize(streamRead(s, pos, reinterpret_cast<uint8_t*>(out.data()), n));
  return out;
}

TEST(UnsyncStream, ReadsTheBytesLeftOnceTheStuffingIsOut) {
  const std::string x4095(4095, 'x');
  const struct {
    const char* name;
    std::string raw;
    bool unsync;
    uint32_t pos;
    size_t n;
    std::string want;
  } kCases[] = {
      {"plain, cut at the end", "abc", false, 1, 5, "bc"},
      {"plain, past the end", "abc", false, 3, 1, ""},
      {"plain keeps a zero after 0xFF", "\xFF\0a"s, false, 0, 3, "\xFF\0a"s},
      {"stuffing goes", "\xFF\0\xE0"s, true, 0, 3, "\xFF\xE0"},
      {"only one zero goes", "\xFF\0\0"s, true, 0, 3, "\xFF\0"s},
      {"after two 0xFF", "\xFF\xFF\0a"s, true, 0, 4,
       "\xFF\xFF"
       "a"},
      {"places count the bytes left", "\xFF\0ab"s, true, 1, 2, "ab"},
      {"stuffing across a chunk's end", x4095 + "\xFF\0y"s, true, 4094, 3,
       "x\xFFy"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Source source{c.raw};
    UnsyncStream s(readSource, &source, static_cast<uint32_t>(c.raw.size()),
                   c.unsync);
    EXPECT_EQ(readAt(&s, c.pos, c.n), c.want);
  }
}

// A read before the stream's place starts it again: the bytes are those
// of that place, not of where the last read ended.
TEST(UnsyncStream, AReadBackStartsAgain) {
  std::string raw;
  for (int i = 0; i < 3000; ++i)
    raw += "\xFF\0"s + static_cast<char>(i % 26 + 'a');
  Source source{raw};
  UnsyncStream s(readSource, &source, static_cast<uint32_t>(raw.size()), true);
  EXPECT_EQ(readAt(&s, 2001, 3), "m\xFFn");  // letters 1000 and 1001
  EXPECT_EQ(readAt(&s, 1, 2), "a\xFF");
  EXPECT_EQ(readAt(&s, 5998, 4), "\xFFj");  // the last: 2999 % 26 is 9

  // Stopped just past a 0xFF: the zero the stream starts with is a byte.
  const std::string zeroFirst = "\0a\xFF\0b"s;
  Source other{zeroFirst};
  UnsyncStream t(readSource, &other, 5, true);
  EXPECT_EQ(readAt(&t, 2, 1), "\xFF");
  EXPECT_EQ(readAt(&t, 0, 4),
            "\0a\xFF"
            "b"s);
}

// A source that fails part way ends the stream there.
TEST(UnsyncStream, AFailingSourceEndsTheStream) {
  for (bool unsync : {false, true}) {
    SCOPED_TRACE(unsync);
    Source source{std::string(10000, 'a'), 5000};
    UnsyncStream s(readSource, &source, 10000, unsync);
    EXPECT_EQ(readAt(&s, 4990, 100).size(), 10u);
    EXPECT_EQ(readAt(&s, 6000, 10), "");
  }
}

TEST(RemoveUnsync, TakesOutTheZeroAfterEach0xFF) {
  const struct {
    std::string in, want;
  } kCases[] = {
      {"\xFF\0\xFF\0"s, "\xFF\xFF"},
      {"\xFF\0\0"s, "\xFF\0"s},
      {"a\xFF", "a\xFF"},
      {"\0\0"s, "\0\0"s},
  };
  for (const auto& c : kCases) {
    std::string bytes = c.in;
    bytes.resize(
        removeUnsync(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(bytes, c.want);
  }
}

}  // namespace
