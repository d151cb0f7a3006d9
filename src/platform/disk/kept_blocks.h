// The blocks a read-only stream keeps beside its current one, so that a
// reader of heads and tails goes back and forth without reading again: the
// block it left at its last seek, and the file's end as read ahead. The
// head, once kept, stays kept, as the tags at the start are read again
// after the file's end when it has no tag there.
#ifndef QUAVRIX_PLATFORM_DISK_KEPT_BLOCKS_H_
#define QUAVRIX_PLATFORM_DISK_KEPT_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <memory>

class KeptBlocks {
 public:
  using Buffer = std::unique_ptr<unsigned char[]>;
  KeptBlocks() = default;
  // The buffers go back to the thread's spares.
  ~KeptBlocks();
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;

  // The file's end, len bytes at start, until a seek takes it up.
  void keepTail(Buffer data, int64_t start, size_t len);
  // A block read ahead elsewhere (len bytes at start), kept as a block left.
  void keepOther(Buffer data, int64_t start, size_t len);

  // A seek to target leaves the current block (*buf, len bytes at *start;
  // len 0 when it holds none). True when a kept block holds target: it is
  // then in *buf, *start and *len say where, and the current one is kept in
  // its place. False: the current block is kept or let go, and *len is 0.
  bool seekTo(int64_t target, Buffer* buf, int64_t* start, size_t* len);

 private:
  // Keeps the current block as the one left, unless the head is kept.
  void leave(Buffer* buf, int64_t start, size_t len);

  Buffer prev_;  // the block before the last seek
  int64_t prevStart_ = 0;
  size_t prevLen_ = 0;
  Buffer tail_;
  int64_t tailStart_ = 0;
  size_t tailLen_ = 0;
};

#endif  // QUAVRIX_PLATFORM_DISK_KEPT_BLOCKS_H_
