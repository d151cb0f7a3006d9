#include "platform/disk/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/disk/file_memory.h"
#include "platform/disk/linux_page_cache.h"
#include "platform/disk/linux_pseudo_fs.h"
#include "platform/disk/read_ahead.h"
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

}  // namespace

std::unique_ptr<PosixFile> PosixFile::open(const std::string& hostPath,
                                           OpenMode mode,
                                           PlatformError* error) {
  return openAt(AT_FDCWD, hostPath.c_str(), mode, error);
}

int PosixFile::openRegular(int dirFd, const char* name, OpenMode mode,
                           struct stat* st, int* err, const dev_t* listedDev) {
  const int flags = openFlags(mode) | (listedDev != nullptr ? O_NOFOLLOW : 0);
  int fd;
  do {
    fd = ::openat(dirFd, name, flags, 0666);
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
  } else if (mode == OpenMode::kRead &&
             (listedDev == nullptr || st->st_dev != *listedDev) &&
             onPseudoFs(fd)) {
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

std::unique_ptr<PosixFile> PosixFile::openAt(
    int dirFd, const char* name, OpenMode mode, PlatformError* error,
    struct stat* stOut, const dev_t* listedDev, int* errOut) {
  struct stat st;
  int err;
  int fd = openRegular(dirFd, name, mode, &st, &err, listedDev);
  if (errOut != nullptr) *errOut = err;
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

void* PosixFile::operator new(size_t size) { return takeStreamMemory(size); }

void PosixFile::operator delete(void* memory, size_t size) {
  keepStreamMemory(memory, size);
}

namespace {

// Descriptors of pre-read streams closed on this thread, for a helper.
constexpr size_t kClosesAside = 16;
struct ClosesAside {
  int fds[kClosesAside];
  size_t count = 0;
  unsigned numSearches = 0;  // running on this thread
  // Hands the batch to a helper, which drops the task once it is done;
  // with fewer than two helpers it is closed here: on two processors the
  // one helper has no time to spare for it (heavy tags: 1.5 times slower).
  void handOver() {
    if (count == 0) return;
    std::vector<int> batch(fds, fds + count);
    count = 0;
    auto closeAll = [batch] {
      for (int fd : batch) ::close(fd);
    };
    if (ReadAhead::warmWorkers() < 2 || !ReadAhead::beside(closeAll)) {
      closeAll();
    }
  }
};
thread_local ClosesAside closesAside;

// Closes fd with the next batch on a helper, or here with no search on.
void closeAsideOrHere(int fd) {
  ClosesAside& aside = closesAside;
  if (aside.numSearches == 0) {
    ::close(fd);
    return;
  }
  aside.fds[aside.count++] = fd;
  if (aside.count == kClosesAside) aside.handOver();
}

}  // namespace

void PosixFile::searchBegins() { ++closesAside.numSearches; }

void PosixFile::searchEnds() {
  ClosesAside& aside = closesAside;
  if (--aside.numSearches == 0) aside.handOver();
}

PosixFile::~PosixFile() {
  keepBuffer(&buffer_);
  if (fd_ < 0) return;
  flushWrites();
  if (closeAside_) {
    closeAsideOrHere(fd_);
  } else {
    ::close(fd_);
  }
}

void PosixFile::fail(int err) {
  if (error_ == PlatformError::kNone) error_ = errorFromErrno(err);
}

off_t PosixFile::fdPosition() {
  if (fdPos_ < 0) fdPos_ = lseek(fd_, 0, SEEK_CUR);
  return fdPos_;
}

[[gnu::always_inline]] inline bool PosixFile::refill(size_t want) {
  if (wlen_ > 0 && !flushWrites()) return false;
  if (!buffer_) buffer_ = takeBuffer(kBufferSize);
  bool sequential = bufEnd_ > 0;
  bufPos_ = bufEnd_ = 0;
  ssize_t n;
  if (!writable_) {
    n = readBlock(sequential, want);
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

[[gnu::always_inline]] inline ssize_t PosixFile::readBlock(bool sequential,
                                                           size_t want) {
  // Warm, a reader of heads and tails needs little of each, and every byte
  // read is a byte copied; a reader that goes on gets whole buffers. A read
  // asked for more than a head (a page of records) is read whole at once.
  size_t size = sequential || cold_
                    ? kBufferSize
                    : std::min(kBufferSize, std::max(kHeadSize, want));
  if (readBefore_) return readAt(fd_, buffer_.get(), size, fdPos_);
  readBefore_ = true;
  const ssize_t n = readFirst(fd_, fdPos_, openSize_, buffer_.get(), size,
                              buffer_.get(), &cold_);
  // Files that come from the disk are worth reading ahead, however few.
  if (cold_) ReadAhead::noteColdRead();
  return n;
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
    } else if (!refill(size - done)) {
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
  // A read-only stream reads at its own position: a seek is only noted,
  // and the block it leaves is kept.
  if (!writable_) {
    int64_t start = bufStart;
    size_t len = bufEnd_;
    if (kept_.seekTo(target, &buffer_, &start, &len)) {
      bufPos_ = static_cast<size_t>(target - start);
      bufEnd_ = len;
      fdPos_ = static_cast<off_t>(start + static_cast<int64_t>(len));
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
  dosTimeOf(mtime, time, date);
  return true;
}

void PosixFile::dosTimeOf(time_t mtime, uint16_t* time, uint16_t* date) {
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
}

bool PosixFile::isAt(const std::string& host) const {
  struct stat open, named;
  return fd_ >= 0 && fstat(fd_, &open) == 0 &&
         lstat(host.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool PosixFile::close() {
  if (fd_ < 0) return false;
  if (closeAside_) {
    closeAsideOrHere(std::exchange(fd_, -1));
    return true;
  }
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
