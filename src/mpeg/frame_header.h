// A whole four-byte MPEG audio frame header, as the playing time and the
// frame walk read it from a file (the record keeps only three of its bytes).
#ifndef QUAVRIX_MPEG_FRAME_HEADER_H_
#define QUAVRIX_MPEG_FRAME_HEADER_H_

#include <cstddef>
#include <cstdint>

struct FrameHeader {
  int version;  // version code (header_fields.h)
  int layer;    // layer code
  int kbit;     // kbit/s, or kFreeRate
  int hz;
  bool crc;  // a 16-bit CRC follows the header
  bool mono;
  bool padded;  // one slot more than the rate gives
};

// Reads the four bytes at h. False unless they begin with the sync and name
// no reserved version, layer or sampling rate and no forbidden bit rate.
bool parseFrameHeader(const uint8_t* h, FrameHeader* out);

// Samples of sound one frame holds: 384, 1152, or 576 for Layer III below
// 32 kHz.
int samplesPerFrame(const FrameHeader& h);

// The frame's length in bytes, its header included; 0 for the free format,
// whose length no header says.
size_t frameBytes(const FrameHeader& h);

// True when b can follow a in one stream: the same version, layer and
// sampling rate, and a length of its own.
bool sameStream(const FrameHeader& a, const FrameHeader& b);

#endif  // QUAVRIX_MPEG_FRAME_HEADER_H_
