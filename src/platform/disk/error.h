// The few failures the platform tells apart, so that the logic can say which
// one happened. Each OS maps its own error codes onto these in one place.
#ifndef QUAVRIX_PLATFORM_DISK_ERROR_H_
#define QUAVRIX_PLATFORM_DISK_ERROR_H_

enum class PlatformError {
  kNone,
  kNotFound,      // no such file, directory or level; or a dangling link
  kNoDrive,       // a drive letter that does not exist
  kNoAccess,      // permission denied
  kReadOnly,      // a read-only file system
  kNotDirectory,  // a level that is not a directory
  kNotFile,       // a directory, FIFO, socket or device where a file is meant
  kNoSpace,       // disk or quota full
  kTooLarge,      // over the file-size limit or the 32-bit position range
  kNoMemory,      // the host ran out of memory for the operation
  kNoHandles,     // too many files open, in the program or the system
  kLinkLoop,      // a loop of symbolic links on the way
  kNameTooLong,   // a path longer than the system opens
  kBadHandle,     // a descriptor that is not open (a closed standard output)
  kOther,
};

#endif  // QUAVRIX_PLATFORM_DISK_ERROR_H_
