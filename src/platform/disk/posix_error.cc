/*
 * One switch folds the host's errno values into PlatformError: codes a caller would treat alike
 * share a case, zero maps to kNone, and a value not listed becomes kOther.
 */
#include "platform/disk/posix_error.h"

#include <cerrno>

PlatformError errorFromErrno(int err) {
  switch (err) {
    case 0:
      return PlatformError::kNone;
    case ENOENT:
      return PlatformError::kNotFound;
    case ELOOP:
      return PlatformError::kLinkLoop;
    case ENAMETOOLONG:
      return PlatformError::kNameTooLong;
    case EBADF:
      return PlatformError::kBadHandle;
    case EACCES:
    case EPERM:
      return PlatformError::kNoAccess;
    case EROFS:
      return PlatformError::kReadOnly;
    case ENOTDIR:
      return PlatformError::kNotDirectory;
    // PosixFile::openRegular sets EISDIR itself for a FIFO, a device or a pseudo file, so those
    // end here too.
    case EISDIR:
    case ENXIO:
    case ENODEV:
      return PlatformError::kNotFile;
    case ENOSPC:
    case EDQUOT:
      return PlatformError::kNoSpace;
    case EFBIG:
    case EOVERFLOW:
      return PlatformError::kTooLarge;
    case ENOMEM:
      return PlatformError::kNoMemory;
    case EMFILE:
    case ENFILE:
      return PlatformError::kNoHandles;
    default:
      return PlatformError::kOther;
  }
}
