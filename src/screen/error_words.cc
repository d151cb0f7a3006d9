#include "screen/error_words.h"

const char* describeError(PlatformError error) {
  switch (error) {
    case PlatformError::kNotFound:
      return "it is not there any more";
    case PlatformError::kNoDrive:
      return "there is no such drive";
    case PlatformError::kNoAccess:
      return "permission denied";
    case PlatformError::kReadOnly:
      return "the disk is read-only";
    case PlatformError::kNotDirectory:
      return "it is not a directory";
    case PlatformError::kNotFile:
      return "it is not a regular file";
    case PlatformError::kNoSpace:
      return "the disk is full";
    case PlatformError::kTooLarge:
      return "the file-size limit was reached";
    case PlatformError::kNoMemory:
      return "out of memory";
    case PlatformError::kNoHandles:
      return "too many files are open";
    case PlatformError::kNone:
    case PlatformError::kOther:
      break;
  }
  return "the system reported an error";
}
