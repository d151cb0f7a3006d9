/*
 * Copies bytes out of memory from one shared position, which reads advance and seeks may put past
 * the end.
 */
#include "platform/disk/bytes_file.h"

#include <cstring>

size_t BytesFile::read(void* buf, size_t size) {
  // After a seek past the end, size_ - pos_ below would wrap to a huge count.
  if (pos_ >= size_) return 0;
  const size_t n = size < size_ - pos_ ? size : size_ - pos_;
  std::memcpy(buf, bytes_ + pos_, n);
  pos_ += n;
  return n;
}

int BytesFile::getc() { return pos_ < size_ ? bytes_[pos_++] : -1; }

bool BytesFile::seek(int32_t offset, Whence whence) {
  int64_t from = whence == Whence::kSet   ? 0
                 : whence == Whence::kCur ? static_cast<int64_t>(pos_)
                                          : static_cast<int64_t>(size_);
  const int64_t to = from + offset;
  // With 10 bytes, kEnd and -11 give -1, refused before pos_ changes.
  if (to < 0) return false;
  pos_ = static_cast<size_t>(to);  // beyond the end reads as the end
  return true;
}

int32_t BytesFile::tell() {
  return pos_ > INT32_MAX ? -1 : static_cast<int32_t>(pos_);
}
