/*
 * Looks up the bit rate and sampling rate that one frame header byte encodes. The byte holds only
 * indices, so the caller must know the version, and for the bit rate the layer, before calling.
 * printBitRate and printSampRate use the same lookups as the silent functions, which keeps the
 * printed text and the returned value in step. The tables are constant and nothing is kept between
 * calls.
 */
#include "mpeg/rates.h"

#include "mpeg/header_fields.h"
#include "platform/platform.h"

namespace {

// The order is that of the columns in kBitRates, so a column has to move in both places.
enum Column { kM1L1, kM1L2, kM1L3, kM2L1, kM2Rest, kReserved, kNumColumns };

constexpr int F = kFreeRate;
constexpr int B = kBadRate;

// kbit/s by bit-rate index and column. MPEG 2.5 shares the MPEG 2.0 columns;
// the reserved column keeps 32 kbit/s at index 1.
// clang-format off
constexpr int kBitRates[16][kNumColumns] = {
    //  M1-I M1-II M1-III M2-I M2-rest Reserved
    {   F,   F,    F,    F,    F,    F},  // 0: free format
    {  32,  32,   32,   32,    8,   32},
    {  64,  48,   40,   48,   16,    B},
    {  96,  56,   48,   56,   24,    B},
    { 128,  64,   56,   64,   32,    B},
    { 160,  80,   64,   80,   40,    B},
    { 192,  96,   80,   96,   48,    B},
    { 224, 112,   96,  112,   56,    B},
    { 256, 128,  112,  128,   64,    B},
    { 288, 160,  128,  144,   80,    B},
    { 320, 192,  160,  160,   96,    B},
    { 352, 224,  192,  176,  112,    B},
    { 384, 256,  224,  192,  128,    B},
    { 416, 320,  256,  224,  144,    B},
    { 448, 384,  320,  256,  160,    B},
    {   B,   B,    B,    B,    B,    B},  // 15: forbidden
};
// clang-format on

Column bitRateColumn(int version, int layer) {
  if (version == kMpeg1) {
    switch (layer) {
      case kLayer1:
        return kM1L1;
      case kLayer2:
        return kM1L2;
      case kLayer3:
        return kM1L3;
      default:
        return kReserved;
    }
  }
  if (version == kMpeg2 || version == kMpeg25) {
    // Layers II and III share a column here, and so does a reserved layer code: index 1 then gives
    // 8 kbit/s, where MPEG 1 with a reserved layer gives 32.
    return layer == kLayer1 ? kM2L1 : kM2Rest;
  }
  return kReserved;
}

struct SampRate {
  double kHz;
  int hz;
  const char* line;
};

constexpr SampRate kError = {-1.0, 0, "ERROR\n"};

// Indexed by the sampling-rate index; index 3 is reserved everywhere.
constexpr SampRate kMpeg1Rates[4] = {
    {44.1, 44100, "\t\tSampling rate:\t44.1 kHz\n"},
    {48, 48000, "\t\tSampling rate:\t48 kHz\n"},
    {32, 32000, "\t\tSampling rate:\t32 kHz\n"},
    kError,
};
constexpr SampRate kMpeg2Rates[4] = {
    {22.05, 22050, "\t\tSampling rate:\t22.05 kHz\n"},
    {24, 24000, "\t\tSampling rate:\t24 kHz\n"},
    {16, 16000, "\t\tSampling rate:\t16 kHz\n"},
    kError,
};
constexpr SampRate kMpeg25Rates[4] = {
    {11.025, 11025, "\t\tSampling rate:\t11.025 kHz\n"},
    {12, 12000, "\t\tSampling rate:\t12 kHz\n"},
    {8, 8000, "\t\tSampling rate:\t8 kHz\n"},
    kError,
};

const SampRate& sampRate(uint8_t myByte, int version) {
  const SampRate* table = nullptr;
  if (version == kMpeg1) table = kMpeg1Rates;
  if (version == kMpeg2) table = kMpeg2Rates;
  if (version == kMpeg25) table = kMpeg25Rates;
  // Both arms are lvalues of one type, so the returned reference leads to a constant of this file,
  // not to a temporary.
  return table ? table[getBits(myByte, 4, 2)] : kError;
}

}  // namespace

int bitRateOf(uint8_t myByte, int version, int layer) {
  // The top four bits pick one of the 16 rows: 0x90 is row 9, which is 128 for MPEG 1 Layer III.
  return kBitRates[getBits(myByte, 8, 4)][bitRateColumn(version, layer)];
}

int sampleRateOf(uint8_t myByte, int version) {
  return sampRate(myByte, version).hz;
}

int printBitRate(uint8_t myByte, int version, int layer) {
  int rate = bitRateOf(myByte, version, layer);
  // The markers 0 and 1 must be tested first, or they would print as rates; the lowest real rate
  // is 8.
  if (rate == kFreeRate) {
    cputs("\t\tBit rate:\tFree\n");
  } else if (rate == kBadRate) {
    cputs("\t\tBit rate:\tBad\n");
  } else {
    cprintf("\t\tBit rate:\t%d kBit\n", rate);
  }
  return rate;
}

int printVbrRate(int averageKbit) {
  cprintf("\t\tBit rate:\t%d kBit VBR\n", averageKbit);
  return averageKbit;
}

double printSampRate(uint8_t myByte, int version) {
  const SampRate& rate = sampRate(myByte, version);
  cputs(rate.line);
  return rate.kHz;
}
