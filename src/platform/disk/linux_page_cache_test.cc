#include "platform/disk/linux_page_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

ssize_t refuse(int, void*, size_t, off_t) {
  errno = EAGAIN;
  return -1;
}

struct First {
  ssize_t n = 0;
  bool cold = false;
  std::string head;  // the first KiB read
};

// readFirst on a thread of its own, whose guess from the files before is
// fresh.
First readFirstOf(int fd, off_t size) {
  First first;
  std::thread([&] {
    unsigned char buf[1024];
    static unsigned char coldBuf[kColdReadSize];
    first.n = readFirst(fd, 0, size, buf, sizeof buf, coldBuf, &first.cold);
    const unsigned char* from = first.cold ? coldBuf : buf;
    if (first.n >= 1024) first.head.assign(from, from + 1024);
  }).join();
  return first;
}

// The host refuses a read that must not wait now and then, though the page
// cache holds every page it asks for: such a head is read at once and is not
// cold. A head that is not in the cache still is, and gets the cold read.
TEST(LinuxPageCache, ARefusedReadOfCachedPagesIsNoColdHead) {
  errno = 0;
  if (::syscall(451 /* cachestat */, -1, nullptr, nullptr, 0) != 0 &&
      errno == ENOSYS) {
    GTEST_SKIP() << "the host cannot tell what its page cache holds";
  }
  ScopedTempDir tmp;
  std::string bytes(20000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
  writeFile(tmp.file("song.mp3"), bytes);
  const int fd = open(tmp.file("song.mp3").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char warmUp[1024];
  ASSERT_EQ(pread(fd, warmUp, sizeof warmUp, 0), 1024);
  setNowaitRead(&refuse);

  const First cached = readFirstOf(fd, 20000);
  EXPECT_FALSE(cached.cold);
  EXPECT_EQ(cached.n, 1024);
  EXPECT_EQ(cached.head, bytes.substr(0, 1024));

  ASSERT_EQ(fdatasync(fd), 0);
  ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
  const First dropped = readFirstOf(fd, 20000);
  EXPECT_TRUE(dropped.cold);
  EXPECT_EQ(dropped.n, static_cast<ssize_t>(kColdReadSize));
  EXPECT_EQ(dropped.head, bytes.substr(0, 1024));

  setNowaitRead(nullptr);
  close(fd);
}

}  // namespace
