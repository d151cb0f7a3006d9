/*
 * Checks id3v2TagSize against hand-built headers, both valid ones and ones that must give 0.
 */
#include "tag/id3v2_header.h"

#include <gtest/gtest.h>

namespace {

TEST(Id3v2TagSize, HeaderFooterAndInvalidHeaders) {
  struct Case {
    const char* name;
    uint8_t h[10];
    // Written as header plus body plus any footer; the largest, 268435465, still fits int32_t.
    // Each row expecting 0 breaks a single rule, so a failure points to one check.
    int32_t size;
  } cases[] = {
      {"2.3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0x02, 0x01}, 10 + 257},
      {"largest",
       {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F},
       10 + 0x0FFFFFFF},
      // A 2.4 footer counts; the same flag means nothing in 2.3.
      {"2.4 footer", {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5}, 10 + 5 + 10},
      {"2.3 flag", {'I', 'D', '3', 3, 0, 0x10, 0, 0, 0, 5}, 10 + 5},
      {"not ID3", {'I', 'D', '4', 3, 0, 0, 0, 0, 0, 5}, 0},
      {"version FF", {'I', 'D', '3', 0xFF, 0, 0, 0, 0, 0, 5}, 0},
      {"revision FF", {'I', 'D', '3', 3, 0xFF, 0, 0, 0, 0, 5}, 0},
      {"size bit 7", {'I', 'D', '3', 3, 0, 0, 0, 0x80, 0, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(id3v2TagSize(c.h), c.size);
  }
}

}  // namespace
