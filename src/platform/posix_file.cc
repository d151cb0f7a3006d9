/*
 * Implements buffered reading and direct writing over one descriptor. While bytes are read ahead,
 * the descriptor stands past the position the caller sees, so tell subtracts the unread bytes and
 * write first moves the descriptor back. The first error is kept for lastError, and a failed write
 * is also remembered so that close reports it. Once closed, the object holds -1 and its operations
 * fail at once.
 */
#include "platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/dos_time.h"

namespace {

int openFlags(OpenMode mode) {
  // Non-blocking only for the open itself, so that a FIFO in a file's place
  // cannot hang us before we see what it is.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kRead:
      return flags | O_RDONLY;
    // There is no O_TRUNC here: open empties the file itself after checking its type.
    case OpenMode::kWrite:
      return flags | O_WRONLY | O_CREAT;
    case OpenMode::kAppendRead:
      // With O_APPEND each write lands at the end of the file, wherever a seek has left the
      // position.
      return flags | O_RDWR | O_CREAT | O_APPEND;
  }
  return flags | O_RDONLY;
}

}  // namespace

std::unique_ptr<PosixFile> PosixFile::open(const std::string& hostPath,
                                           OpenMode mode,
                                           PlatformError* error) {
  PlatformError ignored;
  if (error == nullptr) error = &ignored;
  int fd;
  do {
    fd = ::open(hostPath.c_str(), openFlags(mode), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errorFromErrno(errno);
    return nullptr;
  }
  struct stat st;
  // Holds the error until the end, since the ::close on the failure path may change errno.
  int err = 0;
  if (fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    // Stands for anything that is not a regular file, a FIFO or device included.
    err = EISDIR;
  } else {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      err = errno;
    } else if (mode == OpenMode::kWrite) {
      // Truncated only now that it is known to be a regular file.
      while (ftruncate(fd, 0) != 0) {
        if (errno != EINTR) {
          err = errno;
          break;
        }
      }
    }
  }
  if (err != 0) {
    ::close(fd);
    *error = errorFromErrno(err);
    return nullptr;
  }
  *error = PlatformError::kNone;
  return std::unique_ptr<PosixFile>(new PosixFile(fd));
}

PosixFile::~PosixFile() {
  if (fd_ >= 0) ::close(fd_);
}

void PosixFile::fail(int err) {
  // Later failures are often consequences of the first, so they do not replace it.
  if (error_ == PlatformError::kNone) error_ = errorFromErrno(err);
}

bool PosixFile::refill() {
  if (!buffer_) buffer_.reset(new unsigned char[kBufferSize]);
  bufPos_ = bufEnd_ = 0;
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.get(), kBufferSize);
  } while (n < 0 && errno == EINTR);
  if (n < 0) fail(errno);
  // Zero is the end of the file and leaves error_ alone; both cases leave the buffer empty.
  if (n <= 0) return false;
  bufEnd_ = static_cast<size_t>(n);
  return true;
}

bool PosixFile::dropReadAhead() {
  if (bufPos_ == bufEnd_) {
    bufPos_ = bufEnd_ = 0;
    return true;
  }
  // With 100 of 16384 buffered bytes consumed, the descriptor goes back by 16284.
  off_t back = -static_cast<off_t>(bufEnd_ - bufPos_);
  bufPos_ = bufEnd_ = 0;
  if (lseek(fd_, back, SEEK_CUR) < 0) {
    fail(errno);
    return false;
  }
  return true;
}

size_t PosixFile::read(void* buf, size_t size) {
  if (fd_ < 0) return 0;
  auto* out = static_cast<unsigned char*>(buf);
  size_t done = 0;
  // With 100 bytes buffered, a read of 20000 copies those first, then asks for the remaining 19900
  // directly; a remainder below 16 KiB goes through refill.
  while (done < size) {
    if (bufPos_ < bufEnd_) {
      size_t n = std::min(size - done, bufEnd_ - bufPos_);
      std::memcpy(out + done, buffer_.get() + bufPos_, n);
      bufPos_ += n;
      done += n;
    } else if (size - done >= kBufferSize) {
      // A large block goes straight to the caller's memory.
      ssize_t n = ::read(fd_, out + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    } else if (!refill()) {
      break;
    }
  }
  return done;
}

size_t PosixFile::write(const void* buf, size_t size) {
  if (fd_ < 0) return 0;
  // Without this a write after a read would land past the bytes the caller has consumed.
  if (!dropReadAhead()) {
    writeFailed_ = true;
    return 0;
  }
  auto* in = static_cast<const unsigned char*>(buf);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, in + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      fail(n < 0 ? errno : ENOSPC);
      writeFailed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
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
  if (whence == Whence::kEnd) {
    bufPos_ = bufEnd_ = 0;
    return lseek(fd_, offset, SEEK_END) >= 0;
  }
  off_t fdPos = lseek(fd_, 0, SEEK_CUR);
  if (fdPos < 0) return false;
  int64_t bufStart = static_cast<int64_t>(fdPos) - bufEnd_;
  int64_t target = whence == Whence::kSet
                       ? offset
                       : bufStart + static_cast<int64_t>(bufPos_) + offset;
  // Refused before anything has moved, so the position stays as it was.
  if (target < 0) return false;
  // A seek within what was read ahead costs no system call.
  if (bufEnd_ > 0 && target >= bufStart && target <= fdPos) {
    bufPos_ = static_cast<size_t>(target - bufStart);
    return true;
  }
  bufPos_ = bufEnd_ = 0;
  return lseek(fd_, static_cast<off_t>(target), SEEK_SET) >= 0;
}

int32_t PosixFile::tell() {
  if (fd_ < 0) return -1;
  off_t fdPos = lseek(fd_, 0, SEEK_CUR);
  if (fdPos < 0) return -1;
  int64_t pos = static_cast<int64_t>(fdPos) - (bufEnd_ - bufPos_);
  // A position beyond 2 GiB does not fit the result and is reported as a failure.
  return pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

bool PosixFile::getftime(uint16_t* time, uint16_t* date) {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  std::tm local{};
  if (localtime_r(&st.st_mtime, &local) == nullptr) {
    // Too far out for the host's calendar: beyond either clamp.
    local.tm_year = st.st_mtime < 0 ? 0 : 300;
  }
  packDosTime(local, time, date);
  return true;
}

bool PosixFile::close() {
  if (fd_ < 0) return false;
  // Not retried on EINTR: on Linux the descriptor is gone either way.
  int rc = ::close(fd_);
  // Cleared before the result is looked at, so the destructor cannot close a number that may since
  // belong to another file.
  fd_ = -1;
  if (rc != 0 && errno != EINTR) {
    fail(errno);
    return false;
  }
  // An earlier failed write makes close fail even when the descriptor closed well.
  return !writeFailed_;
}
