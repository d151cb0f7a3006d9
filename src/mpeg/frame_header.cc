#include "mpeg/frame_header.h"

#include "mpeg/header_fields.h"
#include "mpeg/rates.h"

// The bytes of a frame header:
//   byte 0  1111 1111   sync
//   byte 1  111V VLLP   V version, L layer, P protection (0: a CRC follows)
//   byte 2  BBBB SSpx   B bit-rate index, S sampling-rate index, p padding
//   byte 3  CC.. ....   C channel mode (3: mono)
bool parseFrameHeader(const uint8_t* h, FrameHeader* out) {
  if (h[0] != 0xFF || h[1] < 0xE0) return false;
  out->version = 4 - getBits(h[1], 5, 2);
  int layerField = getBits(h[1], 3, 2);
  out->layer = layerField == 0 ? kLayerReserved : 4 - layerField;
  if (out->version == kVersionReserved || out->layer == kLayerReserved) {
    return false;
  }
  out->kbit = bitRateOf(h[2], out->version, out->layer);
  out->hz = sampleRateOf(h[2], out->version);
  if (out->kbit == kBadRate || out->hz == 0) return false;
  out->crc = getBits(h[1], 1, 1) == 0;
  out->padded = getBits(h[2], 2, 1) == 1;
  out->mono = getBits(h[3], 8, 2) == 3;
  return true;
}

int samplesPerFrame(const FrameHeader& h) {
  if (h.layer == kLayer1) return 384;
  if (h.layer == kLayer2 || h.version == kMpeg1) return 1152;
  return 576;  // Layer III at the lower sampling rates
}

size_t frameBytes(const FrameHeader& h) {
  if (h.kbit == kFreeRate) return 0;
  const long bitsPerSecond = h.kbit * 1000L;
  // Layer I counts in slots of four bytes; the others in bytes, an eighth of
  // the samples a frame holds.
  if (h.layer == kLayer1) {
    return static_cast<size_t>((12 * bitsPerSecond / h.hz + h.padded) * 4);
  }
  const long perByte = samplesPerFrame(h) / 8;
  return static_cast<size_t>(perByte * bitsPerSecond / h.hz + h.padded);
}

bool sameStream(const FrameHeader& a, const FrameHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.hz == b.hz &&
         b.kbit != kFreeRate;
}
