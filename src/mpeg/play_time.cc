#include "mpeg/play_time.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "mpeg/frame_header.h"
#include "mpeg/frame_walk.h"
#include "mpeg/header_fields.h"
#include "mpeg/rates.h"
#include "tag/id3v2_header.h"

namespace {

uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         p[3];
}

// A Xing or Info header, which stands after the Layer III side information
// (and the CRC, when there is one): its frame count, 0 when there is none or
// it holds no count. *vbr tells "Xing" from lame's "Info".
uint32_t xingFrames(const uint8_t* frame, size_t n, const FrameHeader& h,
                    bool* vbr) {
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
    *vbr = std::memcmp(x, "Xing", 4) == 0;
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

// The first frame of head: the first 0xFF that begins a valid header.
bool findFirstFrame(const uint8_t* head, size_t n, size_t* at, FrameHeader* h) {
  for (size_t pos = 0; pos + 4 <= n; ++pos) {
    if (parseFrameHeader(head + pos, h)) {
      *at = pos;
      return true;
    }
  }
  return false;
}

bool timeOfFirstFrame(const uint8_t* frame, size_t left, const FrameHeader& h,
                      int64_t audioBytes, PlayTime* out) {
  if (audioBytes < 0) audioBytes = 0;
  const double perFrame = double{1.0} * samplesPerFrame(h) / h.hz;
  bool vbr = false;
  if (uint32_t frames = xingFrames(frame, left, h, &vbr)) {
    *out = {frames * perFrame, PlayTimeSource::kXing, vbr, audioBytes};
    return true;
  }
  if (uint32_t frames = vbriFrames(frame, left)) {
    // Only variable rates are given a VBRI header.
    *out = {frames * perFrame, PlayTimeSource::kVbri, true, audioBytes};
    return true;
  }
  if (h.kbit == kFreeRate) return false;
  *out = {audioBytes * 8.0 / (h.kbit * 1000.0), PlayTimeSource::kBitRate, vbr,
          audioBytes};
  return true;
}

}  // namespace

int averageKbit(const PlayTime& time) {
  if (time.seconds <= 0) return 0;
  return static_cast<int>(
      std::lround(time.audioBytes * 8.0 / time.seconds / 1000.0));
}

bool playingTime(const uint8_t* head, size_t n, int64_t audioBytes,
                 PlayTime* out) {
  size_t at = 0;
  FrameHeader h;
  return findFirstFrame(head, n, &at, &h) &&
         timeOfFirstFrame(head + at, n - at, h, audioBytes, out);
}

bool filePlayingTime(File* file, PlayTime* out) {
  if (!file->seek(0, Whence::kEnd)) return false;
  const int32_t size = file->tell();
  if (size < 0) return false;
  int32_t end = size;
  // The file's last bytes: an ID3v1 tag, and the audio's last frames, which
  // tell a varying rate for the cost of this one read.
  uint8_t tail[kPlayTimeHeadSize];
  const int32_t tailAt = size > static_cast<int32_t>(sizeof tail)
                             ? size - int32_t{sizeof tail}
                             : 0;
  size_t tailSize = 0;
  if (file->seek(tailAt, Whence::kSet)) {
    tailSize = file->read(tail, static_cast<size_t>(size - tailAt));
  }
  constexpr int32_t kId3v1Size = 128;
  if (size >= kId3v1Size && tailSize == static_cast<size_t>(size - tailAt) &&
      std::memcmp(tail + (size - kId3v1Size - tailAt), "TAG", 3) == 0) {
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
  const size_t n = file->read(head, sizeof head);
  size_t at = 0;
  FrameHeader first;
  if (!findFirstFrame(head, n, &at, &first) ||
      !timeOfFirstFrame(head + at, n - at, first, int64_t{end} - start, out)) {
    return false;
  }
  // No header counts the frames: the first frame's rate holds for the whole
  // file only if frames elsewhere have it too.
  const int32_t firstAt = start + static_cast<int32_t>(at);
  if (out->source != PlayTimeSource::kBitRate || firstAt >= end) return true;
  // The frames of the head and the tail already read come first; then a
  // few elsewhere.
  int numFollowing = 0;
  const size_t tailAudio =
      tailSize == static_cast<size_t>(size - tailAt) && end > tailAt
          ? static_cast<size_t>(end - tailAt)
          : 0;
  const bool varies = ratesVaryFrom(head, n, at, first, &numFollowing) ||
                      bitRatesDiffer(file, firstAt, end, first,
                                     numFollowing > 0, tail, tailAudio);
  double seconds = 0;
  if (varies &&
      walkedSeconds(file, firstAt, end, first, kMaxWalkBytes, &seconds)) {
    out->seconds = seconds;
    out->source = PlayTimeSource::kFrameWalk;
  }
  return true;
}
