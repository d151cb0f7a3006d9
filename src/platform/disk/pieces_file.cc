/*
 * Serves reads from pieces held in memory, at a position kept here, until a byte lies in none of
 * them. The file is then reopened, and it takes the rest of that read and later reads, seeks,
 * tells and the close. If that fails, the read ends short and no reopening is tried again, though
 * the pieces stay readable.
 */
#include "platform/disk/pieces_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

PiecesFile::~PiecesFile() = default;

size_t PiecesFile::piecesAt(int64_t at, const uint8_t** from,
                            size_t* index) const {
  for (size_t i = 0; i < pieces_.count; ++i) {
    const FilePiece& p = pieces_.piece[i];
    if (at >= p.start && at < p.start + static_cast<int64_t>(p.len)) {
      *from = p.bytes + (at - p.start);
      *index = i;
      return p.len - static_cast<size_t>(at - p.start);
    }
  }
  return 0;
}

size_t PiecesFile::read(void* buf, size_t size) {
  if (closed_) return 0;
  if (whole_) return whole_->read(buf, size);
  auto* out = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < size && pos_ < pieces_.size) {
    const uint8_t* from = nullptr;
    size_t index = 0;
    size_t n = piecesAt(pos_, &from, &index);
    if (n == 0) {
      // Beyond the pieces: the rest from the file itself.
      if (!missed_ && pos_ <= INT32_MAX) whole_ = reopen();
      if (!whole_ || !whole_->seek(static_cast<int32_t>(pos_), Whence::kSet)) {
        // A file that opened but could not seek is dropped, or later calls would go to it at the
        // wrong position.
        whole_.reset();
        if (!missed_) missedAt_ = pos_;
        missed_ = true;
        return done;
      }
      return done + whole_->read(out + done, size - done);
    }
    // A read of 90 at 2050, with pieces 2000 to 2099 and 2100 to 2149, copies 50 bytes, then 40 on
    // the next turn.
    n = std::min({n, size - done, static_cast<size_t>(pieces_.size - pos_)});
    std::memcpy(out + done, from, n);
    done += n;
    pos_ += static_cast<int64_t>(n);
    if (pieces_.reach != nullptr && !missed_) {
      // Only ever raised: reading 10 bytes at 0, then 2 at 4, leaves 10.
      size_t& reach = pieces_.reach[index];
      const auto to = static_cast<size_t>(pos_ - pieces_.piece[index].start);
      if (to > reach) reach = to;
    }
  }
  return done;
}

int PiecesFile::getc() {
  uint8_t byte;
  return read(&byte, 1) == 1 ? byte : -1;
}

bool PiecesFile::seek(int32_t offset, Whence whence) {
  if (closed_) return false;
  if (whole_) return whole_->seek(offset, whence);
  const int64_t from = whence == Whence::kSet   ? 0
                       : whence == Whence::kCur ? pos_
                                                : pieces_.size;
  // Summed in 64 bits, so a 32-bit offset from a large size does not wrap.
  const int64_t to = from + offset;
  if (to < 0) return false;
  pos_ = to;  // beyond the end reads as the end
  return true;
}

int32_t PiecesFile::tell() {
  if (closed_) return -1;
  if (whole_) return whole_->tell();
  return pos_ > INT32_MAX ? -1 : static_cast<int32_t>(pos_);
}

bool PiecesFile::getftime(uint16_t* time, uint16_t* date) {
  return !closed_ && pieceTime(time, date);
}

bool PiecesFile::close() {
  if (closed_) return false;
  closed_ = true;
  return whole_ ? whole_->close() : true;
}

PlatformError PiecesFile::lastError() const {
  if (whole_) return whole_->lastError();
  return missed_ ? PlatformError::kOther : PlatformError::kNone;
}
