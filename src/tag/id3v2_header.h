// The ten-byte header that begins an ID3v2 tag, as the probe and the playing
// time step over it:
//   "ID3", version (< 0xFF), revision (< 0xFF), flags, size as 4 x 7 bits.
// Version 4 with flag 0x10 has a ten-byte footer after the tag's body.
#ifndef QUAVRIX_TAG_ID3V2_HEADER_H_
#define QUAVRIX_TAG_ID3V2_HEADER_H_

#include <cstdint>

constexpr int kId3v2HeaderSize = 10;

// The whole tag's length, header and footer included, for the ten bytes at
// h; 0 when they are not a valid tag header.
int32_t id3v2TagSize(const uint8_t* h);

#endif  // QUAVRIX_TAG_ID3V2_HEADER_H_
