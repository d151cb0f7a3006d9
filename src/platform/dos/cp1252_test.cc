/*
 * Checks the two conversions against each other over all 256 bytes, then some characters that have
 * no byte.
 */
#include "platform/dos/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteWithACharacterComesBackFromIt) {
  int numUnused = 0;
  for (int b = 0; b < 256; ++b) {
    const uint32_t c = b >= 0x80 && b < 0xA0 ? cp1252HighChar(b) : b;
    // Byte 0 really is character 0; for any other byte, 0 marks an unused slot.
    if (c == 0 && b != 0) {
      ++numUnused;
      continue;
    }
    unsigned char back = 0;
    ASSERT_TRUE(cp1252ByteOf(c, &back)) << b;
    EXPECT_EQ(back, b);
  }
  EXPECT_EQ(numUnused, 5);  // 0x81, 0x8D, 0x8F, 0x90, 0x9D
  EXPECT_EQ(cp1252HighChar(0x80), 0x20AC);
  EXPECT_EQ(cp1252HighChar(0x9F), 0x0178);
}

TEST(Cp1252, CharactersWithoutAByteAreRefused) {
  unsigned char byte = 0;
  for (uint32_t c : {0x80u, 0x9Fu, 0x100u, 0x2603u, 0x1F600u}) {
    EXPECT_FALSE(cp1252ByteOf(c, &byte)) << std::hex << c;
  }
}
