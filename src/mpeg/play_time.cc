#include "mpeg/play_time.h"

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

// The file's last bytes, read once: an ID3v1 tag, and the audio's last
// frames, which tell a varying rate for the cost of this one read.
struct FileTail {
  uint8_t bytes[kPlayTimeHeadSize];
  int32_t at = 0;      // the file position of bytes[0]
  bool whole = false;  // every byte from `at` to the end was read
};

// Reads the tail of a file of `size` bytes; returns where its audio ends,
// before an ID3v1 tag.
int32_t readTail(File* file, int32_t size, FileTail* tail) {
  tail->at = size > static_cast<int32_t>(sizeof tail->bytes)
                 ? size - int32_t{sizeof tail->bytes}
                 : 0;
  size_t tailSize = 0;
  if (file->seek(tail->at, Whence::kSet)) {
    tailSize = file->read(tail->bytes, static_cast<size_t>(size - tail->at));
  }
  tail->whole = tailSize == static_cast<size_t>(size - tail->at);
  constexpr int32_t kId3v1Size = 128;
  if (size >= kId3v1Size && tail->whole &&
      std::memcmp(tail->bytes + (size - kId3v1Size - tail->at), "TAG", 3) ==
          0) {
    return size - kId3v1Size;
  }
  return size;
}

// Where the audio starts: past the tags in a row at the start; one that
// would run past the end is no tag.
int32_t audioStart(File* file, int32_t size) {
  int32_t start = 0;
  uint8_t h[kId3v2HeaderSize];
  while (file->seek(start, Whence::kSet) &&
         file->read(h, kId3v2HeaderSize) == kId3v2HeaderSize) {
    int32_t tagSize = id3v2TagSize(h);
    if (tagSize == 0 || tagSize > size - start) break;
    start += tagSize;
  }
  return start;
}

}  // namespace

int averageKbit(const PlayTime& time) {
  if (time.seconds <= 0) return 0;
  const double kbit = time.audioBytes * 8.0 / time.seconds / 1000.0;
  // Halves away from zero, as lround rounds them, without lround: the
  // program would load the maths library at every start for it alone.
  const auto whole = static_cast<int64_t>(kbit);
  const double rest = kbit - static_cast<double>(whole);
  return static_cast<int>(rest >= 0.5    ? whole + 1
                          : rest <= -0.5 ? whole - 1
                                         : whole);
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
  FileTail tail;
  const int32_t end = readTail(file, size, &tail);
  const int32_t start = audioStart(file, size);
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
      tail.whole && end > tail.at ? static_cast<size_t>(end - tail.at) : 0;
  const bool varies = ratesVaryFrom(head, n, at, first, &numFollowing) ||
                      bitRatesDiffer(file, firstAt, end, first,
                                     numFollowing > 0, tail.bytes, tailAudio);
  double seconds = 0;
  if (varies &&
      walkedSeconds(file, firstAt, end, first, kMaxWalkBytes, &seconds)) {
    out->seconds = seconds;
    out->source = PlayTimeSource::kFrameWalk;
  }
  return true;
}
