// A read-only stream's first reads, made on another thread before the
// stream exists.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/disk/file_memory.h"
#include "platform/disk/linux_page_cache.h"
#include "platform/disk/posix_file.h"

static_assert(PosixFile::kBufferSize == kColdReadSize,
              "a cold head is read as a stream reads its first block");

namespace {
// How far before a large tag's end a cold file's next read asks for too.
constexpr off_t kNearTagEnd = 4 * 1024;

// Opens name in dirFd only to ask the disk for it: no FIFO waited on, no
// link followed.
int openToAsk(int dirFd, const char* name) {
  int fd;
  do {
    fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
}  // namespace

void PosixFile::preRead(int dirFd, dev_t listedDev, const char* name,
                        NextRead nextRead, PreRead* into) {
  static_assert(sizeof into->head == kHeadSize);
  static_assert(kMoreSize >= kHeadSize, "the jump's block fits");
  into->headLen = into->tailLen = into->numMore = 0;
  into->cold = false;
  into->fd = openRegular(dirFd, name, OpenMode::kRead, &into->st, &into->err,
                         &listedDev);
  if (into->fd < 0 || into->st.st_size <= 0) return;
  // A cold head is read as a stream reads it, a whole buffer, for the
  // kernel's read-ahead; the stream is handed its first kHeadSize bytes
  // and the rest stays in the page cache.
  // Left unfilled: a warm run never touches its pages.
  thread_local std::unique_ptr<unsigned char[]> coldHead;
  if (!coldHead) coldHead.reset(new unsigned char[kColdReadSize]);
  ssize_t n = readFirst(into->fd, 0, into->st.st_size, into->head, kHeadSize,
                        coldHead.get(), &into->cold);
  if (n <= 0) return;  // left for the stream to meet
  into->headLen = static_cast<uint32_t>(std::min<ssize_t>(n, kHeadSize));
  if (into->cold) std::memcpy(into->head, coldHead.get(), into->headLen);
  const off_t size = into->st.st_size;
  const off_t tailStart = size - static_cast<off_t>(kTailSize);
  // Where the reader jumps to (past a large tag at the start), when that
  // lies beyond the head and before the tail: a head's worth, as the
  // stream would read it there.
  const off_t next =
      nextRead != nullptr ? nextRead(into->head, into->headLen) : 0;
  if (next > static_cast<off_t>(into->headLen) && next < tailStart) {
    if (next + static_cast<off_t>(kHeadSize) <= n) {
      // Within a cold head: the page cache has it now.
      into->moreLen[0] = static_cast<uint32_t>(
          std::min<off_t>(n - next, static_cast<off_t>(kHeadSize)));
      std::memcpy(into->more, coldHead.get() + next, into->moreLen[0]);
      into->moreStart[0] = next;
      into->numMore = 1;
    } else {
      // A cold tag's last frames lie just before its end, and a reader of
      // the tag (a song without a block at its end) reads there and on
      // past it, a stream's buffer: asked for with this read, not after it
      // on the reader's thread.
      if (into->cold) {
        const off_t from = std::max<off_t>(next - kNearTagEnd, n);
        posix_fadvise(into->fd, from, next + kColdReadSize - from,
                      POSIX_FADV_WILLNEED);
      }
      preReadAt(next, into);
    }
  }
  // A file whose end lies in its first block, or mostly so, reads on.
  if (tailStart < static_cast<off_t>(into->headLen)) return;
  if (tailStart + static_cast<off_t>(kTailSize) <= n) {
    std::memcpy(into->tail, coldHead.get() + tailStart, kTailSize);
    into->tailLen = kTailSize;
    return;
  }
  n = readAt(into->fd, into->tail, kTailSize, tailStart);
  if (n > 0) into->tailLen = static_cast<uint32_t>(n);
}

bool PosixFile::preReadAt(off_t at, PreRead* into) {
  if (into->numMore == kMostMore || at < 0 || at >= into->st.st_size) {
    return false;
  }
  size_t used = 0;
  for (uint32_t i = 0; i < into->numMore; ++i) used += into->moreLen[i];
  const size_t size = std::min(kHeadSize, kMoreSize - used);
  if (size == 0) return false;
  const ssize_t got = readAt(into->fd, into->more + used, size, at);
  if (got <= 0) return false;
  into->moreStart[into->numMore] = at;
  into->moreLen[into->numMore++] = static_cast<uint32_t>(got);
  return true;
}

void PosixFile::keepReach(const size_t* reach, PreRead* into) {
  uint32_t kept = 0;
  size_t from = 0, to = 0;
  for (uint32_t i = 0; i < into->numMore; ++i) {
    const size_t len = std::min<size_t>(reach[i], into->moreLen[i]);
    if (len > 0) {
      std::memmove(into->more + to, into->more + from, len);
      into->moreStart[kept] = into->moreStart[i];
      into->moreLen[kept++] = static_cast<uint32_t>(len);
      to += len;
    }
    from += into->moreLen[i];
  }
  into->numMore = kept;
}

bool PosixFile::prefetch(int dirFd, dev_t listedDev, const char* name) {
  const int fd = openToAsk(dirFd, name);
  if (fd < 0) return false;
  struct stat st;
  // Only what the fill will read: a regular file of the listed file system.
  bool cold = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              st.st_dev == listedDev && st.st_size > 0 &&
              askCold(fd, st.st_size);
  ::close(fd);
  return cold;
}

void PosixFile::prefetchHead(int dirFd, const char* name) {
  const int fd = openToAsk(dirFd, name);
  if (fd < 0) return;
  // Past the end of a smaller file the kernel asks for nothing; anything
  // but a regular file refuses the advice.
  posix_fadvise(fd, 0, kColdReadAhead, POSIX_FADV_WILLNEED);
  ::close(fd);
}

std::unique_ptr<PosixFile> PosixFile::fromPreRead(PreRead* from) {
  if (from->fd < 0) return nullptr;
  std::unique_ptr<PosixFile> file(
      new PosixFile(std::exchange(from->fd, -1), false, false));
  file->closeAside_ = true;
  file->haveMtime_ = true;
  file->mtime_ = from->st.st_mtime;
  file->openSize_ = from->st.st_size;
  if (from->headLen > 0) {
    file->buffer_ = takeBuffer(kBufferSize);
    std::memcpy(file->buffer_.get(), from->head, from->headLen);
    file->bufEnd_ = from->headLen;
    file->fdPos_ = static_cast<off_t>(from->headLen);
    file->readBefore_ = true;
    file->cold_ = from->cold;
  }
  if (from->tailLen > 0) {
    KeptBlocks::Buffer tail = takeBuffer(kBufferSize);
    std::memcpy(tail.get(), from->tail, from->tailLen);
    file->kept_.keepTail(std::move(tail),
                         from->st.st_size - static_cast<off_t>(kTailSize),
                         from->tailLen);
  }
  // A stream keeps one block beside its own: the one at the jump.
  if (from->numMore > 0) {
    KeptBlocks::Buffer next = takeBuffer(kBufferSize);
    std::memcpy(next.get(), from->more, from->moreLen[0]);
    file->kept_.keepOther(std::move(next), from->moreStart[0],
                          from->moreLen[0]);
  }
  return file;
}

PosixFile::PreRead::~PreRead() {
  if (fd >= 0) ::close(fd);
}
