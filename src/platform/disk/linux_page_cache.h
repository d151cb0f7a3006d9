// A file's first read, made knowing whether its head is in the page cache:
// a warm file is read only as far as asked, a cold one a whole block at once
// so that the kernel reads ahead in proportion. Linux only: the test is a
// read that must not wait for the disk (preadv2 with RWF_NOWAIT), and when
// that is refused, whether the page cache holds the pages (cachestat).
#ifndef QUAVRIX_PLATFORM_DISK_LINUX_PAGE_CACHE_H_
#define QUAVRIX_PLATFORM_DISK_LINUX_PAGE_CACHE_H_

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

// Reads at a file offset, retried on EINTR.
[[gnu::always_inline]] inline ssize_t readAt(int fd, void* buf, size_t size,
                                             off_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, buf, size, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

// The size of a cold read.
constexpr size_t kColdReadSize = 16 * 1024;

// Reads `size` bytes at `at` into buf when the page cache holds them; else
// sets *cold and reads kColdReadSize bytes into coldBuf instead, asking for
// the end of a large file beside it. fileSize is the file's size when
// opened. Returns what pread returns.
ssize_t readFirst(int fd, off_t at, off_t fileSize, unsigned char* buf,
                  size_t size, unsigned char* coldBuf, bool* cold);

// The read that must not wait for the disk, in place of the host's (for
// tests: the host refuses such reads now and then though the pages are
// cached); nullptr puts the host's back.
using NowaitRead = ssize_t (*)(int fd, void* buf, size_t size, off_t offset);
void setNowaitRead(NowaitRead read);

// What the kernel reads for a cold read of kColdReadSize bytes at a file's
// start: four times the read.
constexpr off_t kColdReadAhead = 4 * static_cast<off_t>(kColdReadSize);

// Asks the disk, without waiting, for what readFirst reads of a cold file
// of fileSize bytes (its first block, with the kernel's read-ahead of it,
// and the end of a large file); true when the head was not in the page
// cache.
bool askCold(int fd, off_t fileSize);

#endif  // QUAVRIX_PLATFORM_DISK_LINUX_PAGE_CACHE_H_
