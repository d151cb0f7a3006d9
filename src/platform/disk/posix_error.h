// The one place where the host's errno values become the few failures the
// platform layer tells apart.
#ifndef QUAVRIX_PLATFORM_DISK_POSIX_ERROR_H_
#define QUAVRIX_PLATFORM_DISK_POSIX_ERROR_H_

enum class PlatformError {
  kNone,
  kNotFound,      // no such file, directory or level; or a dangling link
  kNoDrive,       // a drive letter other than C:
  kNoAccess,      // permission denied, read-only file system
  kNotDirectory,  // a level that is not a directory
  kNotFile,       // a directory, FIFO, socket or device where a file is meant
  kNoSpace,       // disk or quota full
  kTooLarge,      // over the file-size limit or the 32-bit position range
  kOther,
};

PlatformError errorFromErrno(int err);

#endif  // QUAVRIX_PLATFORM_DISK_POSIX_ERROR_H_
