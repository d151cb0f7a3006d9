/*
 * Reads and writes a disk file through one handle while keeping a position of its own, pos_.
 * Seeking changes only pos_; the handle is moved just before a buffered read or a plain write, so
 * nothing depends on where it stood. Reads copy from a buffer that refill() replaces from a kept
 * block or the file, and a write empties it. The first error stays in error_, and a failed write
 * is also remembered until close() reports it.
 */
#include "platform/disk/windows_file.h"

#include <windows.h>

#include <cstring>
#include <ctime>

#include "platform/disk/file_memory.h"
#include "platform/disk/windows_error.h"
#include "platform/dos/dos_time.h"

std::unique_ptr<WindowsFile> WindowsFile::open(const std::wstring& path,
                                               OpenMode mode,
                                               PlatformError* error) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  if (mode == OpenMode::kWrite) {
    access = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  } else if (mode == OpenMode::kCreateNew) {
    // A file of that name already there is an error, never written through.
    access = GENERIC_WRITE;
    disposition = CREATE_NEW;
  } else if (mode == OpenMode::kAppendRead) {
    // Append data only, no plain write data: the system puts every write at
    // the end, as "a+" does.
    access = GENERIC_READ | FILE_APPEND_DATA;
    disposition = OPEN_ALWAYS;
  }
  // Sharing all three kinds of access lets others read, write, rename or delete the file while it
  // is open here.
  HANDLE h = CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = errorFromWin32(GetLastError());
    return nullptr;
  }
  // CreateFileW also opens devices, so the kind is checked on the open handle. No object owns the
  // handle yet, so it has to be closed by hand.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    if (error != nullptr) *error = PlatformError::kNotFile;
    return nullptr;
  }
  if (error != nullptr) *error = PlatformError::kNone;
  return std::unique_ptr<WindowsFile>(
      new WindowsFile(h, mode == OpenMode::kAppendRead));
}

WindowsFile::~WindowsFile() {
  close();
  keepBuffer(&buffer_);
}

// Only the first error is kept, so a later failure that follows from it does not hide the cause.
void WindowsFile::fail(uint32_t err) {
  if (error_ == PlatformError::kNone) error_ = errorFromWin32(err);
}

int64_t WindowsFile::fileSize() {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(handle_, &n)) {
    fail(GetLastError());
    return -1;
  }
  return n.QuadPart;
}

bool WindowsFile::readAt(void* handle, int64_t at, void* buf, size_t size,
                         uint32_t* got) {
  // A read at an offset of its own: the handle's position is not used.
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(at);
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(at) >> 32);
  DWORD n = 0;
  // An offset read at or past the end fails with ERROR_HANDLE_EOF. That counts as a good read of 0
  // bytes, not as an error.
  if (!ReadFile(handle, buf, static_cast<DWORD>(size), &n, &where) &&
      GetLastError() != ERROR_HANDLE_EOF) {
    return false;
  }
  *got = n;
  return true;
}

bool WindowsFile::refill() {
  // A pre-read stream is read only: its kept blocks cannot go stale.
  int64_t start = bufStart_;
  size_t len = bufLen_;
  // The kept block must really cover pos_: one of 128 bytes from 2872 serves 2872 to 2999, and at
  // 3000 the file itself is asked.
  if (readOnly_ && kept_.seekTo(pos_, &buffer_, &start, &len) &&
      pos_ < start + static_cast<int64_t>(len)) {
    bufStart_ = start;
    bufLen_ = len;
    return true;
  }
  if (!buffer_) buffer_ = takeBuffer(kBufferSize);
  // The buffer is marked empty before the read, so after a failure old bytes cannot pass for those
  // at pos_.
  bufStart_ = pos_;
  bufLen_ = 0;
  LARGE_INTEGER at;
  at.QuadPart = pos_;
  if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) {
    fail(GetLastError());
    return false;
  }
  DWORD got = 0;
  if (!ReadFile(handle_, buffer_.get(), kBufferSize, &got, nullptr)) {
    fail(GetLastError());
    return false;
  }
  bufLen_ = got;
  return got > 0;
}

// Loops because a request may span blocks: with 1024 bytes buffered from 0, reading 128 at 972
// copies 52, refills at 1024 and copies 76. A short count means the end of the file or an error,
// which lastError() tells apart.
size_t WindowsFile::read(void* buf, size_t size) {
  if (closed_) return 0;
  unsigned char* out = static_cast<unsigned char*>(buf);
  size_t done = 0;
  while (done < size) {
    if (pos_ < bufStart_ || pos_ >= bufStart_ + static_cast<int64_t>(bufLen_)) {
      if (!refill()) break;
    }
    const size_t offset = static_cast<size_t>(pos_ - bufStart_);
    size_t n = bufLen_ - offset;
    if (n > size - done) n = size - done;
    std::memcpy(out + done, buffer_.get() + offset, n);
    done += n;
    pos_ += static_cast<int64_t>(n);
  }
  return done;
}

int WindowsFile::getc() {
  unsigned char c;
  // The byte is unsigned, so 0xFF comes back as 255 and cannot be confused with the -1 for no
  // byte.
  return read(&c, 1) == 1 ? c : -1;
}

size_t WindowsFile::write(const void* buf, size_t size) {
  if (closed_) return 0;
  bufLen_ = 0;  // what was read ahead may be overwritten
  if (!append_) {
    LARGE_INTEGER at;
    at.QuadPart = pos_;
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) {
      fail(GetLastError());
      writeFailed_ = true;
      return 0;
    }
  }
  const unsigned char* in = static_cast<const unsigned char*>(buf);
  size_t done = 0;
  while (done < size) {
    // WriteFile takes a 32-bit count, so large writes go out in pieces of at most 1 GiB.
    DWORD chunk = size - done > 1u << 30 ? 1u << 30 : size - done;
    DWORD put = 0;
    // A successful write of 0 bytes is treated as a failure too, or the loop would never end.
    if (!WriteFile(handle_, in + done, chunk, &put, nullptr) || put == 0) {
      fail(GetLastError());
      writeFailed_ = true;
      break;
    }
    done += put;
  }
  if (append_) {
    // The system chose where the bytes went, so the new position comes from the file's size: after
    // a seek to 0, adding 2 bytes to 3 leaves it at 5.
    const int64_t end = fileSize();
    if (end >= 0) pos_ = end;
  } else {
    pos_ += static_cast<int64_t>(done);
  }
  return done;
}

bool WindowsFile::seek(int32_t offset, Whence whence) {
  if (closed_) return false;
  int64_t base = 0;
  if (whence == Whence::kCur) base = pos_;
  if (whence == Whence::kEnd) {
    base = fileSize();
    if (base < 0) return false;
  }
  // Added in 64 bits, so a large offset cannot wrap. A target past the end is accepted, and one
  // before the start is refused with pos_ unchanged.
  const int64_t target = base + offset;
  if (target < 0) return false;
  pos_ = target;
  return true;
}

int32_t WindowsFile::tell() {
  if (closed_ || pos_ > INT32_MAX) return -1;
  return static_cast<int32_t>(pos_);
}

bool WindowsFile::getftime(uint16_t* time, uint16_t* date) {
  FILETIME written;
  SYSTEMTIME utc, local;
  // The zone's rules of the file's own year, as POSIX's localtime has them:
  // without the dynamic information the current year's rules would apply
  // (New York's DST began in April until 2007, in March since).
  // (SystemTimeToTzSpecificLocalTimeEx does the same, but Wine lacks it.)
  DYNAMIC_TIME_ZONE_INFORMATION zone;
  TIME_ZONE_INFORMATION rules;
  if (closed_ || !GetFileTime(handle_, nullptr, nullptr, &written) ||
      !FileTimeToSystemTime(&written, &utc) ||
      GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) {
    return false;
  }
  // With summer time switched off for the zone, the current rules have none.
  const bool ok =
      zone.DynamicDaylightTimeDisabled
          ? SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)
          : GetTimeZoneInformationForYear(utc.wYear, &zone, &rules) &&
                SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
  if (!ok) return false;
  std::tm tm = {};
  // tm counts years from 1900 and months from 0, so July 2001 is 101 and 6.
  tm.tm_year = local.wYear - 1900;
  tm.tm_mon = local.wMonth - 1;
  tm.tm_mday = local.wDay;
  tm.tm_hour = local.wHour;
  tm.tm_min = local.wMinute;
  tm.tm_sec = local.wSecond;
  packDosTime(tm, time, date);
  return true;
}

bool WindowsFile::isAt(const std::wstring& path) const {
  if (closed_) return false;
  // Asks for no access rights, which is enough to query identity. The flags allow a directory to
  // be opened and make a link open as itself, so a link to this file does not count as the file.
  HANDLE named = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  // A file index is unique only within its volume, so the volume's serial number must match as
  // well.
  const bool same = GetFileInformationByHandle(handle_, &a) &&
                    GetFileInformationByHandle(named, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh &&
                    a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

bool WindowsFile::close() {
  if (closed_) return false;
  // Set before the handle is closed, so that a second call, such as the destructor's, returns at
  // once whatever CloseHandle said.
  closed_ = true;
  if (!CloseHandle(handle_)) {
    fail(GetLastError());
    writeFailed_ = true;
  }
  return !writeFailed_;
}
