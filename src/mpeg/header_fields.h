// Decoders of the single fields of a stored MPEG audio frame header. Each
// prints one line of the detail screen, at the cursor, beginning with two
// tabs; version and layer also return the code that selects the rate tables.
//
// The record keeps the three bytes after the 0xFF sync byte:
//   byteOne  7 6 5 | 4 3     | 2 1   | 0
//            sync  | version | layer | protection (0: CRC follows)
//   byteTwo  7 6 5 4       | 3 2           | 1       | 0
//            bit-rate index | sampling rate | padding | private
#ifndef QUAVRIX_MPEG_HEADER_FIELDS_H_
#define QUAVRIX_MPEG_HEADER_FIELDS_H_

#include <cstdint>

// Version codes: 4 minus the field's value.
constexpr int kMpeg1 = 1, kMpeg2 = 2, kVersionReserved = 3, kMpeg25 = 4;
// Layer codes: 4 minus the field's value; the reserved value 0 gives 0.
constexpr int kLayerReserved = 0, kLayer1 = 1, kLayer2 = 2, kLayer3 = 3;

// The n-bit field of `base` whose highest bit is bit `index`, counted from 1
// at the least significant bit. An n of 0 or less, or above index, gives
// `base` unchanged; an n of 8 or more keeps all eight bits.
int getBits(uint8_t base, int16_t index, int16_t n);

// The values of the lines below, without printing: the version as its line
// shows it ("1.0", "2.0", "2.5", "Invalid") and its code; the layer ("I",
// "II", "III", "Invalid") and its code; whether a CRC follows the header
// (the protection bit clear, shown as "Set"); the padding bit.
const char* versionText(uint8_t myByte);
int versionCode(uint8_t myByte);
const char* layerText(uint8_t myByte);
int layerCode(uint8_t myByte);
bool crcFollows(uint8_t myByte);
bool paddingBit(uint8_t myByte);

// byteOne: prints the version line and returns the version code.
int printVersion(uint8_t myByte);
// byteOne: prints the layer line and returns the layer code.
int printLayer(uint8_t myByte);
// byteOne: prints the protection line ("Set" when a CRC follows).
void printProtect(uint8_t myByte);
// byteTwo: prints the padding line.
void printPadBit(uint8_t myByte);

#endif  // QUAVRIX_MPEG_HEADER_FIELDS_H_
