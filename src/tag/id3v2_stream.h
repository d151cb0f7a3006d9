// An ID3v2 tag's bytes read in order, with unsynchronisation undone when it
// is on: positions then count the bytes left once the zero after every 0xFF
// is taken out, so a frame is found by its place in that stream however
// large the frames before it.
#ifndef QUAVRIX_TAG_ID3V2_STREAM_H_
#define QUAVRIX_TAG_ID3V2_STREAM_H_

#include <cstddef>
#include <cstdint>

// The raw bytes of an unsynchronised stream are read this much at a time.
constexpr size_t kRawChunk = 4096;

// A stream over `rawLength` bytes that readRaw fetches from its source.
// Read front to back: a read before the stream's place starts it again
// from the beginning.
struct UnsyncStream {
  UnsyncStream(size_t (*read)(const void*, uint32_t, uint8_t*, size_t),
               const void* source, uint32_t length, bool undo)
      : readRaw(read), context(source), rawLength(length), unsync(undo) {}

  size_t (*readRaw)(const void* context, uint32_t pos, uint8_t* buf, size_t n);
  const void* context;
  uint32_t rawLength;  // the source's bytes: an upper bound of the length
  bool unsync;
  // Where an unsynchronised stream stands: its raw and its own position.
  uint32_t raw = 0, out = 0;
  bool afterFF = false;
  uint8_t chunk[kRawChunk];
  uint32_t chunkStart = 0, chunkLength = 0;
};

// Stores up to n bytes of the stream from position pos at buf; returns how
// many (fewer at the stream's end or when the source fails).
size_t streamRead(UnsyncStream* s, uint32_t pos, uint8_t* buf, size_t n);

// Takes out, in place, the zero byte that unsynchronisation puts after
// every 0xFF of n bytes; returns the bytes left.
size_t removeUnsync(uint8_t* p, size_t n);

#endif  // QUAVRIX_TAG_ID3V2_STREAM_H_
