// Decoders of the bit-rate and sampling-rate indices of byteTwo (bits 7-4 and
// 3-2), whose meaning depends on the version and layer codes that
// printVersion and printLayer returned for the same header.
#ifndef QUAVRIX_MPEG_RATES_H_
#define QUAVRIX_MPEG_RATES_H_

#include <cstdint>

// Markers in place of a rate: the free format and the forbidden index.
constexpr int kFreeRate = 0;
constexpr int kBadRate = 1;

// Prints the bit-rate line and returns the rate in kbit/s, or kFreeRate
// ("Free") or kBadRate ("Bad").
int printBitRate(uint8_t myByte, int version, int layer);
// Prints the bit-rate line of a song whose rate varies, with its average in
// kbit/s, and returns that average.
int printVbrRate(int averageKbit);
// Prints the sampling-rate line and returns the rate in kHz; a reserved index
// or version prints "ERROR" at the left margin and returns -1.
double printSampRate(uint8_t myByte, int version);

// The same rates without a line printed: kbit/s (or a marker) and Hz, the
// sampling rate 0 for a reserved index or version.
int bitRateOf(uint8_t myByte, int version, int layer);
int sampleRateOf(uint8_t myByte, int version);

#endif  // QUAVRIX_MPEG_RATES_H_
