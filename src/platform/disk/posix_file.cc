#include "platform/disk/posix_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/dos/dos_time.h"

namespace {

int openFlags(OpenMode mode) {
  // Non-blocking, so that a FIFO in a file's place cannot hang the open
  // before we see what it is. Only regular files are kept, and for them the
  // flag changes nothing, so it is left set.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kRead:
      return flags | O_RDONLY;
    case OpenMode::kWrite:
      return flags | O_WRONLY | O_CREAT;
    case OpenMode::kAppendRead:
      return flags | O_RDWR | O_CREAT | O_APPEND;
    case OpenMode::kCreateNew:
      return flags | O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return flags | O_RDONLY;
}

// A read buffer outlives its stream, so that a run opening file after file
// does not allocate one for each.
thread_local std::unique_ptr<unsigned char[]> spareBuffer;
thread_local std::unique_ptr<unsigned char[]> spareBuffer2;
thread_local std::unique_ptr<unsigned char[]> spareBuffer3;

// Likewise the stream itself.
struct SpareFile {
  void* memory = nullptr;
  ~SpareFile() { ::operator delete(memory); }
};
thread_local SpareFile spareFile;

void keepSpare(std::unique_ptr<unsigned char[]>* buffer) {
  if (!*buffer) return;
  if (!spareBuffer) {
    spareBuffer = std::move(*buffer);
  } else if (!spareBuffer2) {
    spareBuffer2 = std::move(*buffer);
  } else if (!spareBuffer3) {
    spareBuffer3 = std::move(*buffer);
  }
}

std::unique_ptr<unsigned char[]> takeBuffer(size_t size) {
  if (spareBuffer) return std::move(spareBuffer);
  if (spareBuffer2) return std::move(spareBuffer2);
  if (spareBuffer3) return std::move(spareBuffer3);
  return std::make_unique<unsigned char[]>(size);
}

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

// Reads at a file offset, retried on EINTR.
[[gnu::always_inline]] inline ssize_t readAt(int fd, void* buf, size_t size,
                                             off_t offset) {
  ssize_t n;
  do {
    n = ::pread(fd, buf, size, offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

// The same, but only from the page cache: -1 with EAGAIN when any of it
// would have to come from the disk.
ssize_t readCachedAt(int fd, void* buf, size_t size, off_t offset) {
#ifdef RWF_NOWAIT
  if (nowaitWorks.load(std::memory_order_relaxed)) {
    iovec iov{buf, size};
    ssize_t n;
    do {
      n = ::preadv2(fd, &iov, 1, offset, RWF_NOWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0 || errno == EAGAIN) return n;
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return n;
    nowaitWorks.store(false, std::memory_order_relaxed);
  }
#endif
  return readAt(fd, buf, size, offset);
}

}  // namespace

std::unique_ptr<PosixFile> PosixFile::open(const std::string& hostPath,
                                           OpenMode mode,
                                           PlatformError* error) {
  return openAt(AT_FDCWD, hostPath.c_str(), mode, error);
}

bool PosixFile::onPseudoFs(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case 0x62656570:  // configfs
      return true;
    default:
      return false;
  }
}

int PosixFile::openRegular(int dirFd, const char* name, OpenMode mode,
                           struct stat* st, int* err, bool realFs) {
  int fd;
  do {
    fd = ::openat(dirFd, name, openFlags(mode), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  *err = 0;
  if (fstat(fd, st) != 0) {
    *err = errno;
  } else if (!S_ISREG(st->st_mode)) {
    *err = EISDIR;
  } else if (mode == OpenMode::kRead && !realFs && onPseudoFs(fd)) {
    *err = EISDIR;  // a kernel view, not a file: reported as no file
  } else if (mode == OpenMode::kWrite) {
    // Truncated only now that it is known to be a regular file.
    while (ftruncate(fd, 0) != 0) {
      if (errno != EINTR) {
        *err = errno;
        break;
      }
    }
  }
  if (*err != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<PosixFile> PosixFile::openAt(int dirFd, const char* name,
                                             OpenMode mode,
                                             PlatformError* error,
                                             struct stat* stOut, bool realFs) {
  struct stat st;
  int err;
  int fd = openRegular(dirFd, name, mode, &st, &err, realFs);
  if (error != nullptr) {
    *error = fd < 0 ? errorFromErrno(err) : PlatformError::kNone;
  }
  if (fd < 0) return nullptr;
  std::unique_ptr<PosixFile> file(new PosixFile(
      fd, mode == OpenMode::kAppendRead, mode != OpenMode::kRead));
  if (mode == OpenMode::kRead) {
    // Nothing written through this stream can change it, so the time of the
    // open serves getftime without asking the host again.
    file->haveMtime_ = true;
    file->mtime_ = st.st_mtime;
    file->openSize_ = st.st_size;
  }
  if (stOut != nullptr) *stOut = st;
  return file;
}

void PosixFile::preRead(int dirFd, const char* name, PreRead* into) {
  static_assert(sizeof into->head == kHeadSize);
  into->headLen = into->tailLen = 0;
  into->cold = false;
  into->fd =
      openRegular(dirFd, name, OpenMode::kRead, &into->st, &into->err, true);
  if (into->fd < 0 || into->st.st_size <= 0) return;
  // A cold head is read as a stream reads it, a whole buffer, for the
  // kernel's read-ahead; the stream is handed its first kHeadSize bytes
  // and the rest stays in the page cache.
  thread_local std::unique_ptr<unsigned char[]> coldHead;
  if (!coldHead) coldHead = std::make_unique<unsigned char[]>(kBufferSize);
  ssize_t n = firstRead(into->fd, 0, into->st.st_size, into->head, kHeadSize,
                        coldHead.get(), &into->cold);
  if (n <= 0) return;  // left for the stream to meet
  into->headLen = static_cast<uint32_t>(std::min<ssize_t>(n, kHeadSize));
  if (into->cold) std::memcpy(into->head, coldHead.get(), into->headLen);
  // A file whose end lies in its first block, or mostly so, reads on.
  const off_t tailStart = into->st.st_size - static_cast<off_t>(kTailSize);
  if (tailStart < static_cast<off_t>(into->headLen)) return;
  if (tailStart + static_cast<off_t>(kTailSize) <= n) {
    std::memcpy(into->tail, coldHead.get() + tailStart, kTailSize);
    into->tailLen = kTailSize;
    return;
  }
  n = readAt(into->fd, into->tail, kTailSize, tailStart);
  if (n > 0) into->tailLen = static_cast<uint32_t>(n);
}

std::unique_ptr<PosixFile> PosixFile::fromPreRead(PreRead* from) {
  if (from->fd < 0) return nullptr;
  std::unique_ptr<PosixFile> file(
      new PosixFile(std::exchange(from->fd, -1), false, false));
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
    file->tailBuffer_ = takeBuffer(kBufferSize);
    std::memcpy(file->tailBuffer_.get(), from->tail, from->tailLen);
    file->tailStart_ = from->st.st_size - static_cast<off_t>(kTailSize);
    file->tailLen_ = from->tailLen;
  }
  return file;
}

PosixFile::PreRead::~PreRead() {
  if (fd >= 0) ::close(fd);
}

void* PosixFile::operator new(size_t size) {
  if (spareFile.memory != nullptr && size == sizeof(PosixFile)) {
    return std::exchange(spareFile.memory, nullptr);
  }
  return ::operator new(size);
}

void PosixFile::operator delete(void* memory, size_t size) {
  if (spareFile.memory == nullptr && size == sizeof(PosixFile)) {
    spareFile.memory = memory;
    return;
  }
  ::operator delete(memory);
}

PosixFile::~PosixFile() {
  keepSpare(&buffer_);
  keepSpare(&prevBuffer_);
  keepSpare(&tailBuffer_);
  if (fd_ < 0) return;
  flushWrites();
  ::close(fd_);
}

void PosixFile::fail(int err) {
  if (error_ == PlatformError::kNone) error_ = errorFromErrno(err);
}

off_t PosixFile::fdPosition() {
  if (fdPos_ < 0) fdPos_ = lseek(fd_, 0, SEEK_CUR);
  return fdPos_;
}

[[gnu::always_inline]] inline bool PosixFile::refill() {
  if (wlen_ > 0 && !flushWrites()) return false;
  if (!buffer_) buffer_ = takeBuffer(kBufferSize);
  bool sequential = bufEnd_ > 0;
  bufPos_ = bufEnd_ = 0;
  ssize_t n;
  if (!writable_) {
    n = readBlock(sequential);
  } else {
    do {
      n = ::read(fd_, buffer_.get(), kBufferSize);
    } while (n < 0 && errno == EINTR);
  }
  if (n < 0) fail(errno);
  if (n <= 0) return false;
  bufEnd_ = static_cast<size_t>(n);
  if (fdPos_ >= 0) fdPos_ += n;
  return true;
}

[[gnu::always_inline]] inline ssize_t PosixFile::readBlock(bool sequential) {
  // Warm, a reader of heads and tails needs little of each, and every byte
  // read is a byte copied; a reader that goes on gets whole buffers.
  size_t size = sequential || cold_ ? kBufferSize : kHeadSize;
  if (readBefore_) return readAt(fd_, buffer_.get(), size, fdPos_);
  readBefore_ = true;
  return firstRead(fd_, fdPos_, openSize_, buffer_.get(), size, buffer_.get(),
                   &cold_);
}

ssize_t PosixFile::firstRead(int fd, off_t at, off_t fileSize,
                             unsigned char* buf, size_t size,
                             unsigned char* coldBuf, bool* cold) {
  if (cacheGuess.skip > 0) {
    --cacheGuess.skip;
    if (cacheGuess.cold) return readCold(fd, at, fileSize, coldBuf, cold);
    return readAt(fd, buf, size, at);
  }
  ssize_t n = readCachedAt(fd, buf, size, at);
  off_t want = std::min<off_t>(static_cast<off_t>(size), fileSize - at);
  if (n >= want) {
    cacheGuess.saw(false);
    return n;
  }
  if (n < 0 && errno != EAGAIN) return n;
  cacheGuess.saw(true);
  return readCold(fd, at, fileSize, coldBuf, cold);
}

ssize_t PosixFile::readCold(int fd, off_t at, off_t fileSize,
                            unsigned char* buf, bool* cold) {
  // One whole buffer: the kernel reads ahead in proportion, so a small file
  // comes in with one I/O. A large file's last block, where tags live, is
  // asked for at once, so that its I/O runs beside the head's.
  *cold = true;
  if (fileSize > static_cast<off_t>(kColdWhole)) {
    posix_fadvise(fd, fileSize - static_cast<off_t>(kTailHint), kTailHint,
                  POSIX_FADV_WILLNEED);
  }
  return readAt(fd, buf, kBufferSize, at);
}

bool PosixFile::dropReadAhead() {
  if (bufPos_ == bufEnd_) {
    bufPos_ = bufEnd_ = 0;
    return true;
  }
  off_t back = -static_cast<off_t>(bufEnd_ - bufPos_);
  bufPos_ = bufEnd_ = 0;
  fdPos_ = lseek(fd_, back, SEEK_CUR);
  if (fdPos_ < 0) {
    fail(errno);
    return false;
  }
  return true;
}

size_t PosixFile::read(void* buf, size_t size) {
  if (fd_ < 0) return 0;
  if (wlen_ > 0 && !flushWrites()) return 0;
  auto* out = static_cast<unsigned char*>(buf);
  size_t done = 0;
  while (done < size) {
    if (bufPos_ < bufEnd_) {
      size_t n = std::min(size - done, bufEnd_ - bufPos_);
      std::memcpy(out + done, buffer_.get() + bufPos_, n);
      bufPos_ += n;
      done += n;
    } else if (size - done >= kBufferSize) {
      // A large block goes straight to the caller's memory.
      ssize_t n = writable_ ? ::read(fd_, out + done, size - done)
                            : ::pread(fd_, out + done, size - done, fdPos_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
      if (fdPos_ >= 0) fdPos_ += n;
    } else if (!refill()) {
      break;
    }
  }
  return done;
}

size_t PosixFile::write(const void* buf, size_t size) {
  if (fd_ < 0 || writeFailed_) return 0;
  if (!writable_) {
    fail(EBADF);
    writeFailed_ = true;
    return 0;
  }
  // Bytes are held only with nothing read ahead, so that they belong at the
  // descriptor's position.
  if (wlen_ == 0 && !dropReadAhead()) {
    writeFailed_ = true;
    return 0;
  }
  if (wlen_ + size > kBufferSize && !flushWrites()) return 0;
  if (size >= kBufferSize) {
    return writeOut(static_cast<const unsigned char*>(buf), size);
  }
  if (!wbuf_) wbuf_.reset(new unsigned char[kBufferSize]);
  std::memcpy(wbuf_.get() + wlen_, buf, size);
  wlen_ += size;
  return size;
}

bool PosixFile::flushWrites() {
  if (wlen_ == 0) return !writeFailed_;
  size_t held = wlen_;
  wlen_ = 0;
  return writeOut(wbuf_.get(), held) == held;
}

bool PosixFile::flush() {
  if (fd_ < 0) return false;
  return flushWrites() && !writeFailed_;
}

size_t PosixFile::writeOut(const unsigned char* in, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, in + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      writeFailed_ = true;
      fdPos_ = -1;
      break;
    }
    done += static_cast<size_t>(n);
    if (append_) {
      fdPos_ = -1;
    } else if (fdPos_ >= 0) {
      fdPos_ += n;
    }
  }
  return done;
}

int PosixFile::getc() {
  if (fd_ < 0) return -1;
  if (bufPos_ == bufEnd_ && !refill()) return -1;
  return buffer_[bufPos_++];
}

bool PosixFile::seek(int32_t offset, Whence whence) {
  if (fd_ < 0) return false;
  if (wlen_ > 0 && !flushWrites()) return false;
  if (whence == Whence::kEnd) {
    bufPos_ = bufEnd_ = 0;
    fdPos_ = lseek(fd_, offset, SEEK_END);
    return fdPos_ >= 0;
  }
  off_t fdPos = fdPosition();
  if (fdPos < 0) return false;
  int64_t bufStart = static_cast<int64_t>(fdPos) - bufEnd_;
  int64_t target = whence == Whence::kSet
                       ? offset
                       : bufStart + static_cast<int64_t>(bufPos_) + offset;
  if (target < 0) return false;
  // A seek within what was read ahead costs no system call.
  if (bufEnd_ > 0 && target >= bufStart && target <= fdPos) {
    bufPos_ = static_cast<size_t>(target - bufStart);
    return true;
  }
  // A read-only stream reads at its own position: a seek is only noted.
  // The block it leaves is kept, so that going back to it (a head read
  // again after the tail) costs no read either; but a kept head stays
  // kept, as the tags at the start are read again after the file's end
  // when it has no tag there.
  if (!writable_) {
    if (tailLen_ > 0 && target >= tailStart_ &&
        target <= tailStart_ + static_cast<int64_t>(tailLen_)) {
      leaveBlock(bufStart);
      std::swap(buffer_, tailBuffer_);
      bufPos_ = static_cast<size_t>(target - tailStart_);
      bufEnd_ = tailLen_;
      fdPos_ = static_cast<off_t>(tailStart_ + static_cast<int64_t>(tailLen_));
      tailLen_ = 0;
      return true;
    }
    bool back = prevLen_ > 0 && target >= prevStart_ &&
                target <= prevStart_ + static_cast<int64_t>(prevLen_);
    int64_t backStart = prevStart_;
    size_t backLen = prevLen_;
    if (!back) {
      leaveBlock(bufStart);
    } else if (bufEnd_ > 0) {
      std::swap(buffer_, prevBuffer_);
      prevStart_ = bufStart;
      prevLen_ = bufEnd_;
    } else {
      std::swap(buffer_, prevBuffer_);
      prevLen_ = 0;
    }
    if (back) {
      bufPos_ = static_cast<size_t>(target - backStart);
      bufEnd_ = backLen;
      fdPos_ = static_cast<off_t>(backStart + static_cast<int64_t>(backLen));
    } else {
      bufPos_ = bufEnd_ = 0;
      fdPos_ = static_cast<off_t>(target);
    }
    return true;
  }
  bufPos_ = bufEnd_ = 0;
  fdPos_ = lseek(fd_, static_cast<off_t>(target), SEEK_SET);
  return fdPos_ >= 0;
}

void PosixFile::leaveBlock(int64_t bufStart) {
  if (bufEnd_ == 0) return;
  if (prevLen_ > 0 && prevStart_ == 0 && bufStart != 0) {
    bufEnd_ = 0;  // the block left goes; its memory stays for the next
    return;
  }
  std::swap(buffer_, prevBuffer_);
  prevStart_ = bufStart;
  prevLen_ = bufEnd_;
}

int32_t PosixFile::tell() {
  if (fd_ < 0) return -1;
  if (wlen_ > 0 && !flushWrites()) return -1;
  off_t fdPos = fdPosition();
  if (fdPos < 0) return -1;
  int64_t pos = static_cast<int64_t>(fdPos) - (bufEnd_ - bufPos_);
  return pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

bool PosixFile::getftime(uint16_t* time, uint16_t* date) {
  if (fd_ < 0) return false;
  if (wlen_ > 0) flushWrites();  // the time of the last write
  time_t mtime = mtime_;
  if (!haveMtime_) {
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    mtime = st.st_mtime;
  }
  // Files copied together share their second: the last one's words are
  // kept, since the host's time zone is read once per process anyway.
  thread_local struct {
    bool valid = false;
    time_t mtime;
    uint16_t time, date;
  } last;
  if (!last.valid || last.mtime != mtime) {
    std::tm local{};
    if (localtime_r(&mtime, &local) == nullptr) {
      // Too far out for the host's calendar: beyond either clamp.
      local.tm_year = mtime < 0 ? 0 : 300;
    }
    packDosTime(local, &last.time, &last.date);
    last.mtime = mtime;
    last.valid = true;
  }
  *time = last.time;
  *date = last.date;
  return true;
}

bool PosixFile::isAt(const std::string& host) const {
  struct stat open, named;
  return fd_ >= 0 && fstat(fd_, &open) == 0 &&
         lstat(host.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool PosixFile::close() {
  if (fd_ < 0) return false;
  flushWrites();
  // Not retried on EINTR: on Linux the descriptor is gone either way.
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0 && errno != EINTR) {
    fail(errno);
    return false;
  }
  return !writeFailed_;
}
