/*
 * Serves tag bytes by position, straight from the source or, with unsync on, one at a time through
 * a buffered chunk while stuffing zeros are dropped.
 */
#include "tag/id3v2_stream.h"

namespace {

int rawByte(UnsyncStream* s) {
  if (s->raw >= s->rawLength) return -1;
  if (s->raw < s->chunkStart || s->raw - s->chunkStart >= s->chunkLength) {
    const uint32_t left = s->rawLength - s->raw;
    s->chunkStart = s->raw;
    s->chunkLength = static_cast<uint32_t>(s->readRaw(
        s->context, s->raw, s->chunk, left < kRawChunk ? left : kRawChunk));
    if (s->chunkLength == 0) return -1;
  }
  return s->chunk[s->raw - s->chunkStart];
}

}  // namespace

size_t streamRead(UnsyncStream* s, uint32_t pos, uint8_t* buf, size_t n) {
  if (!s->unsync) {
    if (pos >= s->rawLength) return 0;
    if (n > s->rawLength - pos) n = s->rawLength - pos;
    return s->readRaw(s->context, pos, buf, n);
  }
  // An output position has no direct raw equivalent, so going back means recounting from the
  // start. afterFF is cleared too, or a leading zero would be lost as stuffing.
  if (pos < s->out) s->raw = s->out = 0, s->afterFF = false;
  size_t got = 0;
  while (got < n) {
    const int b = rawByte(s);
    if (b < 0) break;
    ++s->raw;
    if (s->afterFF && b == 0) {  // a stuffing zero
      s->afterFF = false;
      continue;
    }
    s->afterFF = b == 0xFF;
    // Bytes before pos are decoded and counted, but not stored.
    if (s->out >= pos) buf[got++] = static_cast<uint8_t>(b);
    ++s->out;
  }
  return got;
}

size_t removeUnsync(uint8_t* p, size_t n) {
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    p[out++] = b;
    // Skips one zero only: FF 00 00 becomes FF 00.
    if (b == 0xFF && i + 1 < n && p[i + 1] == 0x00) ++i;
  }
  return out;
}
