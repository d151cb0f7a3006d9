/*
 * Validates a tag header and computes the whole tag's length.
 */
#include "tag/id3v2_header.h"

int32_t id3v2TagSize(const uint8_t* h) {
  if (h[0] != 'I' || h[1] != 'D' || h[2] != '3') return 0;
  if (h[3] == 0xFF || h[4] == 0xFF) return 0;
  int32_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (h[i] >= 0x80) return 0;
    // Seven bits per byte: 0x02 then 0x01 gives 2 * 128 + 1 = 257.
    size = (size << 7) | h[i];
  }
  bool footer = h[3] == 4 && (h[5] & 0x10) != 0;
  return kId3v2HeaderSize + size + (footer ? kId3v2HeaderSize : 0);
}
