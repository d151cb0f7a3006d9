#include "platform/disk/linux_page_cache.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>

#include <algorithm>
#include <atomic>

namespace {

// A cold head of a file larger than this asks for its last kTailHint bytes
// at once, where the tags live, so that their I/O runs beside the head's.
constexpr off_t kColdWhole = 64 * 1024;
constexpr off_t kTailHint = 4 * 1024;

// Whether the host can tell that a read would have to wait for the disk;
// cleared for good the first time it says it cannot. Streams on other
// threads ask it too.
std::atomic<bool> nowaitWorks{true};

// Asking costs more than a plain read, and more still when the answer is
// no, so after a run of heads that were (or were not) in the page cache the
// next few files are assumed to be alike: up to 63 after a long streak.
struct CacheGuess {
  bool cold = false;
  unsigned streak = 0;
  unsigned skip = 0;

  void saw(bool wasCold) {
    if (wasCold != cold) streak = 0;
    cold = wasCold;
    streak = std::min(2 * streak + 1, 63u);
    skip = streak;
  }
};
thread_local CacheGuess cacheGuess;

#if !defined(__NR_cachestat) && (defined(__x86_64__) || defined(__aarch64__))
#define __NR_cachestat 451  // Linux 6.5 on; older headers lack it
#endif

// Whether the page cache holds every page of size bytes at offset within a
// file of fileSize bytes; false where the host cannot tell. Cleared
// for good the first time it says it cannot.
std::atomic<bool> cachestatWorks{true};
bool allCached(int fd, off_t offset, size_t size, off_t fileSize) {
#ifdef __NR_cachestat
  if (!cachestatWorks.load(std::memory_order_relaxed)) return false;
  struct {
    uint64_t off, len;
  } range{static_cast<uint64_t>(offset), size};
  struct {
    uint64_t nrCache, nrDirty, nrWriteback, nrEvicted, nrRecentlyEvicted;
  } counts{};
  if (::syscall(__NR_cachestat, fd, &range, &counts, 0) != 0) {
    if (errno == ENOSYS) {
      cachestatWorks.store(false, std::memory_order_relaxed);
    }
    return false;
  }
  const off_t to = std::min(offset + static_cast<off_t>(size), fileSize);
  if (to <= offset) return true;
  const off_t page = ::sysconf(_SC_PAGESIZE);
  const off_t numPages = (to + page - 1) / page - offset / page;
  return counts.nrCache >= static_cast<uint64_t>(numPages);
#else
  (void)fd, (void)offset, (void)size, (void)fileSize;
  return false;
#endif
}

// The same as readAt, but only from the page cache: -1 with EAGAIN when any
// of it would have to come from the disk. fileSize is the file's size when
// opened.
std::atomic<NowaitRead> nowaitRead{nullptr};

ssize_t readCachedAt(int fd, void* buf, size_t size, off_t offset,
                     off_t fileSize) {
#ifdef RWF_NOWAIT
  if (nowaitWorks.load(std::memory_order_relaxed)) {
    iovec iov{buf, size};
    ssize_t n;
    const NowaitRead read = nowaitRead.load(std::memory_order_relaxed);
    do {
      n = read != nullptr ? read(fd, buf, size, offset)
                          : ::preadv2(fd, &iov, 1, offset, RWF_NOWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return n;
    if (errno == EAGAIN) {
      // The host refuses such reads now and then though every page asked
      // for is in the cache: in bursts, here once a whole pass over 10,000
      // cached heads. Asked again, it tells the two apart, and a refused
      // read of cached pages waits for no disk.
      if (!allCached(fd, offset, size, fileSize)) return n;
      return readAt(fd, buf, size, offset);
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return n;
    nowaitWorks.store(false, std::memory_order_relaxed);
  }
#endif
  return readAt(fd, buf, size, offset);
}

ssize_t readCold(int fd, off_t at, off_t fileSize, unsigned char* buf,
                 bool* cold) {
  *cold = true;
  if (fileSize > kColdWhole) {
    posix_fadvise(fd, fileSize - kTailHint, kTailHint, POSIX_FADV_WILLNEED);
  }
  return readAt(fd, buf, kColdReadSize, at);
}

}  // namespace

void setNowaitRead(NowaitRead read) { nowaitRead.store(read); }

ssize_t readFirst(int fd, off_t at, off_t fileSize, unsigned char* buf,
                  size_t size, unsigned char* coldBuf, bool* cold) {
  if (cacheGuess.skip > 0) {
    --cacheGuess.skip;
    if (cacheGuess.cold) return readCold(fd, at, fileSize, coldBuf, cold);
    return readAt(fd, buf, size, at);
  }
  ssize_t n = readCachedAt(fd, buf, size, at, fileSize);
  off_t want = std::min<off_t>(static_cast<off_t>(size), fileSize - at);
  if (n >= want) {
    cacheGuess.saw(false);
    return n;
  }
  if (n < 0 && errno != EAGAIN) return n;
  cacheGuess.saw(true);
  return readCold(fd, at, fileSize, coldBuf, cold);
}

bool askCold(int fd, off_t fileSize) {
  posix_fadvise(fd, 0, std::min(fileSize, kColdReadAhead), POSIX_FADV_WILLNEED);
  if (fileSize > kColdWhole) {
    posix_fadvise(fd, fileSize - kTailHint, kTailHint, POSIX_FADV_WILLNEED);
  }
  // The head asked for is on its way (not there yet) unless it was cached.
  unsigned char byte;
  return readCachedAt(fd, &byte, 1, 0, fileSize) < 0 && errno == EAGAIN;
}
