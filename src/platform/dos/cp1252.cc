/*
 * One table of 32 slots serves both directions: indexed by the byte's offset from 0x80, and
 * searched in order for the way back.
 */
#include "platform/dos/cp1252.h"

namespace {

constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

uint16_t cp1252HighChar(unsigned char b) {
  return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : 0;
}

bool cp1252ByteOf(uint32_t c, unsigned char* byte) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    *byte = static_cast<unsigned char>(c);
    return true;
  }
  // 0x20AC at index 0 gives 0x80; 0x0178 at 31 gives 0x9F.
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] != 0 && kHigh[i] == c) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  // *byte keeps its old value here.
  return false;  // the C1 controls too: their bytes mean other characters
}
