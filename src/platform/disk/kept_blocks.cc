/*
 * Moves blocks between the stream's current buffer and two slots by swapping pointers, so no bytes
 * are copied. A slot counts as filled only while its length is nonzero; a buffer behind a zero
 * length is just memory to reuse. A seek tries the tail first, then the block left earlier.
 */
#include "platform/disk/kept_blocks.h"

#include <utility>

#include "platform/disk/file_memory.h"

KeptBlocks::~KeptBlocks() {
  keepBuffer(&prev_);
  keepBuffer(&tail_);
}

void KeptBlocks::keepTail(Buffer data, int64_t start, size_t len) {
  keepBuffer(&tail_);
  tail_ = std::move(data);
  tailStart_ = start;
  tailLen_ = len;
}

void KeptBlocks::keepOther(Buffer data, int64_t start, size_t len) {
  keepBuffer(&prev_);
  prev_ = std::move(data);
  prevStart_ = start;
  prevLen_ = len;
}

bool KeptBlocks::seekTo(int64_t target, Buffer* buf, int64_t* start,
                        size_t* len) {
  // The end itself counts as held: a tail of 100 bytes at 1000 takes a seek to 1100.
  if (tailLen_ > 0 && target >= tailStart_ &&
      target <= tailStart_ + static_cast<int64_t>(tailLen_)) {
    leave(buf, *start, *len);
    std::swap(*buf, tail_);
    *start = tailStart_;
    *len = tailLen_;
    tailLen_ = 0;
    return true;
  }
  if (prevLen_ > 0 && target >= prevStart_ &&
      target <= prevStart_ + static_cast<int64_t>(prevLen_)) {
    // The two change places.
    std::swap(*buf, prev_);
    std::swap(*start, prevStart_);
    std::swap(*len, prevLen_);
    return true;
  }
  leave(buf, *start, *len);
  *len = 0;
  return false;
}

void KeptBlocks::leave(Buffer* buf, int64_t start, size_t len) {
  if (len == 0) return;
  // The block left goes; its memory stays with the stream for the next.
  if (prevLen_ > 0 && prevStart_ == 0 && start != 0) return;
  std::swap(*buf, prev_);
  prevStart_ = start;
  prevLen_ = len;
}
