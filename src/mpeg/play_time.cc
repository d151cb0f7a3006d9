#include "mpeg/play_time.h"

#include <cstring>
#include <initializer_list>

#include "mpeg/header_fields.h"
#include "mpeg/rates.h"
#include "tag/id3v2_header.h"

namespace {

// The fields of a four-byte frame header that the time depends on:
//   byte 1  111V VLLP   V version, L layer, P protection (0: a CRC follows)
//   byte 2  BBBB SSpx   B bit-rate index, S sampling-rate index
//   byte 3  CC.. ....   C channel mode (3: mono)
struct Header {
  int version;
  int layer;
  int kbit;  // or kFreeRate
  int hz;
  bool crc;
  bool mono;
};

bool parseHeader(const uint8_t* h, Header* out) {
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
  out->mono = getBits(h[3], 8, 2) == 3;
  return true;
}

int samplesPerFrame(const Header& h) {
  if (h.layer == kLayer1) return 384;
  if (h.layer == kLayer2 || h.version == kMpeg1) return 1152;
  return 576;  // Layer III at the lower sampling rates
}

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         p[3];
}

// The frame count of a Xing or Info header, which stands after the Layer III
// side information (and the CRC, when there is one); 0 when there is none or
// it holds no count.
uint32_t xingFrames(const uint8_t* frame, size_t n, const Header& h) {
  if (h.layer != kLayer3) return 0;
  size_t sideInfo =
      h.version == kMpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
  // Encoders disagree on whether the CRC comes first: try both places.
  for (size_t at : {4 + sideInfo + (h.crc ? 2 : 0), 4 + sideInfo}) {
    if (at + 12 > n) continue;
    const uint8_t* x = frame + at;
    if (std::memcmp(x, "Xing", 4) != 0 && std::memcmp(x, "Info", 4) != 0) {
      continue;
    }
    constexpr uint32_t kHasFrames = 1;
    if ((bigEndian32(x + 4) & kHasFrames) == 0) return 0;
    return bigEndian32(x + 8);
  }
  return 0;
}

// The frame count of a VBRI header, 32 bytes after the frame header:
//   "VBRI", version (2), delay (2), quality (2), bytes (4), frames (4).
uint32_t vbriFrames(const uint8_t* frame, size_t n) {
  constexpr size_t kAt = 4 + 32;
  if (kAt + 18 > n || std::memcmp(frame + kAt, "VBRI", 4) != 0) return 0;
  return bigEndian32(frame + kAt + 14);
}

}  // namespace

bool playingTime(const uint8_t* head, size_t n, int64_t audioBytes,
                 PlayTime* out) {
  for (size_t pos = 0; pos + 4 <= n; ++pos) {
    Header h;
    if (!parseHeader(head + pos, &h)) continue;
    const uint8_t* frame = head + pos;
    const size_t left = n - pos;
    const double perFrame = double{1.0} * samplesPerFrame(h) / h.hz;
    if (uint32_t frames = xingFrames(frame, left, h)) {
      *out = {frames * perFrame, PlayTimeSource::kXing};
      return true;
    }
    if (uint32_t frames = vbriFrames(frame, left)) {
      *out = {frames * perFrame, PlayTimeSource::kVbri};
      return true;
    }
    if (h.kbit == kFreeRate) return false;
    if (audioBytes < 0) audioBytes = 0;
    *out = {audioBytes * 8.0 / (h.kbit * 1000.0), PlayTimeSource::kBitRate};
    return true;
  }
  return false;
}

bool filePlayingTime(File* file, PlayTime* out) {
  if (!file->seek(0, Whence::kEnd)) return false;
  const int32_t size = file->tell();
  if (size < 0) return false;
  int32_t end = size;
  uint8_t tag[3];
  constexpr int32_t kId3v1Size = 128;
  if (size >= kId3v1Size && file->seek(size - kId3v1Size, Whence::kSet) &&
      file->read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0) {
    end -= kId3v1Size;
  }
  // Tags in a row at the start; one that would run past the end is no tag.
  int32_t start = 0;
  uint8_t h[kId3v2HeaderSize];
  while (file->seek(start, Whence::kSet) &&
         file->read(h, kId3v2HeaderSize) == kId3v2HeaderSize) {
    int32_t tagSize = id3v2TagSize(h);
    if (tagSize == 0 || tagSize > size - start) break;
    start += tagSize;
  }
  if (!file->seek(start, Whence::kSet)) return false;
  uint8_t head[kPlayTimeHeadSize];
  size_t n = file->read(head, sizeof head);
  return playingTime(head, n, int64_t{end} - start, out);
}
