#include "mpeg/frame_walk.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kSampleBytes = 4096;  // two frames of the longest kind
constexpr size_t kWalkBytes = 65536;

// A stretch of the file, read in whole when a position outside it is asked
// for, so that a walk costs one read per stretch and not one per frame.
struct Window {
  File* file;
  std::vector<uint8_t> bytes;
  int64_t start = 0;  // the file position of bytes[0]
  size_t size = 0;    // bytes held
};

// The `need` bytes at pos; nullptr when the file ends before them or the
// read fails.
const uint8_t* bytesAt(Window* w, int64_t pos, size_t need) {
  if (pos >= w->start && pos + static_cast<int64_t>(need) <=
                             w->start + static_cast<int64_t>(w->size)) {
    return w->bytes.data() + (pos - w->start);
  }
  w->size = 0;
  if (pos > INT32_MAX ||
      !w->file->seek(static_cast<int32_t>(pos), Whence::kSet)) {
    return nullptr;
  }
  w->start = pos;
  w->size = w->file->read(w->bytes.data(), w->bytes.size());
  return need <= w->size ? w->bytes.data() : nullptr;
}

// A header of first's stream at pos, with its length.
bool streamHeaderAt(Window* w, int64_t pos, int64_t end,
                    const FrameHeader& first, FrameHeader* h) {
  if (pos + 4 > end) return false;
  const uint8_t* p = bytesAt(w, pos, 4);
  return p != nullptr && parseFrameHeader(p, h) && sameStream(first, *h);
}

// A frame at pos that another follows at its length, or that ends the
// audio: one header alone may be a chance 0xFF in the audio data.
bool confirmedFrameAt(Window* w, int64_t pos, int64_t end,
                      const FrameHeader& first, FrameHeader* h) {
  if (!streamHeaderAt(w, pos, end, first, h)) return false;
  const int64_t next = pos + static_cast<int64_t>(frameBytes(*h));
  FrameHeader following;
  return next >= end || streamHeaderAt(w, next, end, first, &following);
}

// The first confirmed frame from pos on, before `limit`; -1 when none.
int64_t nextFrame(Window* w, int64_t pos, int64_t limit, int64_t end,
                  const FrameHeader& first, FrameHeader* h) {
  for (; pos + 4 <= limit; ++pos) {
    // A header starts with 0xFF: the bytes before the next one that the
    // window holds whole headers for are passed over at once. They would
    // each be looked at in the window as it stands, so where it is read
    // next does not change.
    const int64_t held = w->start + static_cast<int64_t>(w->size) - 4;
    if (pos >= w->start && pos <= held) {
      const int64_t last = std::min(held, limit - 4);
      const uint8_t* at = w->bytes.data() + (pos - w->start);
      const auto* ff = static_cast<const uint8_t*>(
          std::memchr(at, 0xFF, static_cast<size_t>(last - pos + 1)));
      if (ff == nullptr) {
        pos = last;  // the loop steps on to the first not yet looked at
        continue;
      }
      pos += ff - at;
    }
    if (confirmedFrameAt(w, pos, end, first, h)) return pos;
  }
  return -1;
}

}  // namespace

bool ratesVaryFrom(const uint8_t* bytes, size_t n, size_t at,
                   const FrameHeader& first, int* numFollowing) {
  *numFollowing = 0;
  FrameHeader h;
  if (at + 4 > n || !parseFrameHeader(bytes + at, &h)) return false;
  const int kbit = h.kbit;
  for (size_t pos = at + frameBytes(h); pos + 4 <= n; pos += frameBytes(h)) {
    if (!parseFrameHeader(bytes + pos, &h) || !sameStream(first, h)) break;
    ++*numFollowing;
    if (h.kbit != kbit) return true;
  }
  return false;
}

namespace {

// The frame found at or after `from` before `limit` in w, compared with the
// rate seen so far (*kbit, -1 for none): true when it or the frames after
// it in the same read differ.
bool pointVaries(Window* w, int64_t from, int64_t limit, int64_t end,
                 const FrameHeader& first, int* kbit) {
  FrameHeader h;
  const int64_t found = nextFrame(w, from, limit, end, first, &h);
  if (found < 0) return false;
  if (*kbit >= 0 && h.kbit != *kbit) return true;
  *kbit = h.kbit;
  // The frames after it that the same read holds cost nothing more.
  int numFollowing = 0;
  return found >= w->start &&
         found < w->start + static_cast<int64_t>(w->size) &&
         ratesVaryFrom(w->bytes.data(), w->size,
                       static_cast<size_t>(found - w->start), first,
                       &numFollowing);
}

}  // namespace

bool bitRatesDiffer(File* file, int32_t firstAt, int32_t end,
                    const FrameHeader& first, bool firstConfirmed,
                    const uint8_t* tail, size_t tailSize) {
  int kbit = firstConfirmed ? first.kbit : -1;
  // The end first, from the bytes at hand: the window holds them and no
  // position looked at lies outside it, so nothing is read.
  if (tailSize >= 4) {
    Window held{file, std::vector<uint8_t>(tail, tail + tailSize)};
    held.start = int64_t{end} - static_cast<int64_t>(tailSize);
    held.size = tailSize;
    const int64_t from = std::max<int64_t>(held.start, firstAt);
    if (pointVaries(&held, from, end, end, first, &kbit)) return true;
  }
  Window w{file, std::vector<uint8_t>(kSampleBytes)};
  const int64_t length = int64_t{end} - firstAt;
  for (int k = 1; k <= kRateSamples; ++k) {
    const int64_t at = firstAt + length * k / (kRateSamples + 1);
    // Only as far as one read reaches: a point costs one read, no more.
    const int64_t limit = std::min<int64_t>(end, at + kSampleBytes / 2);
    if (pointVaries(&w, at, limit, end, first, &kbit)) return true;
  }
  return false;
}

bool walkedSeconds(File* file, int32_t firstAt, int32_t end,
                   const FrameHeader& first, int32_t maxBytes,
                   double* seconds) {
  Window w{file, std::vector<uint8_t>(kWalkBytes)};
  const int64_t limit = std::min<int64_t>(end, int64_t{firstAt} + maxBytes);
  int64_t pos = firstAt;
  int64_t frames = 0;
  FrameHeader h;
  while (pos < limit) {
    if (!streamHeaderAt(&w, pos, end, first, &h)) {
      // Lost: every step moves on by at least one byte, so the walk ends.
      pos = nextFrame(&w, pos + 1, limit, end, first, &h);
      if (pos < 0) break;
    }
    ++frames;
    pos += static_cast<int64_t>(frameBytes(h));
  }
  if (frames == 0) return false;
  double walked = frames * double{1.0} * samplesPerFrame(first) / first.hz;
  // Cut at the bound: the rest of the audio at the rate of the part walked.
  if (pos >= 0 && pos < end && limit < end) {
    walked = walked * (int64_t{end} - firstAt) / (pos - firstAt);
  }
  *seconds = walked;
  return true;
}
