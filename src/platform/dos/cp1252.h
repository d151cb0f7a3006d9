// Windows-1252, the character set of tag texts written on DOS and Windows:
// ISO-8859-1 with printable characters in place of the C1 controls.
#ifndef QUAVRIX_PLATFORM_DOS_CP1252_H_
#define QUAVRIX_PLATFORM_DOS_CP1252_H_

#include <cstdint>

// The character a byte 0x80-0x9F stands for; 0 for the five unused slots.
uint16_t cp1252HighChar(unsigned char b);

// The byte that stands for a character: true and *byte set when
// Windows-1252 has one (ASCII, 0xA0-0xFF, the 27 in 0x80-0x9F).
bool cp1252ByteOf(uint32_t c, unsigned char* byte);

#endif  // QUAVRIX_PLATFORM_DOS_CP1252_H_
