#include "platform/disk/posix_error.h"

#include <cerrno>

PlatformError errorFromErrno(int err) {
  switch (err) {
    case 0:
      return PlatformError::kNone;
    case ENOENT:
    case ELOOP:
    case ENAMETOOLONG:
      return PlatformError::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return PlatformError::kNoAccess;
    case ENOTDIR:
      return PlatformError::kNotDirectory;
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
    default:
      return PlatformError::kOther;
  }
}
