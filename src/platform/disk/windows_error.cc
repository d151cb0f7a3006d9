/*
 * Sorts Win32 error codes into the platform layer's failure kinds with a single switch that keeps
 * no state. A code without a case becomes kOther, so an unfamiliar failure is never taken for
 * success.
 */
#include "platform/disk/windows_error.h"

#include <windows.h>

PlatformError errorFromWin32(uint32_t err) {
  switch (err) {
    case ERROR_SUCCESS:
      return PlatformError::kNone;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A name that Windows cannot accept cannot belong to a file, so callers see it as simply not
    // found.
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return PlatformError::kNotFound;
    case ERROR_CANT_RESOLVE_FILENAME:
      return PlatformError::kLinkLoop;
    case ERROR_FILENAME_EXCED_RANGE:
      return PlatformError::kNameTooLong;
    case ERROR_INVALID_HANDLE:
      return PlatformError::kBadHandle;
    case ERROR_INVALID_DRIVE:
    // A drive letter can exist with no disk in the drive; for callers that is the same as having
    // no drive.
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
      return PlatformError::kNoDrive;
    case ERROR_WRITE_PROTECT:
      return PlatformError::kReadOnly;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return PlatformError::kNoAccess;
    case ERROR_DIRECTORY:
      return PlatformError::kNotDirectory;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
      return PlatformError::kNoSpace;
    case ERROR_FILE_TOO_LARGE:
    case ERROR_NEGATIVE_SEEK:
      return PlatformError::kTooLarge;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return PlatformError::kNoMemory;
    case ERROR_TOO_MANY_OPEN_FILES:
      return PlatformError::kNoHandles;
    default:
      return PlatformError::kOther;
  }
}
