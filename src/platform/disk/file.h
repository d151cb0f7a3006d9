// A binary file stream, opened through the Disk by a DOS path.
#ifndef QUAVRIX_PLATFORM_DISK_FILE_H_
#define QUAVRIX_PLATFORM_DISK_FILE_H_

#include <cstddef>
#include <cstdint>

#include "platform/disk/error.h"

enum class OpenMode {
  kRead,        // "rb": an existing file, read only
  kWrite,       // "wb": created or truncated, write only
  kAppendRead,  // "a+b": created if missing; writes go to the end
  // A part file, written whole before it is renamed into place: created
  // new, write only, never through a link (a file or link of that name is
  // an error), and removed if a signal ends the program before the rename.
  kCreateNew,
};

enum class Whence { kSet, kCur, kEnd };

// Reads go through a buffer, so a byte-by-byte scan with getc costs no
// system call per byte. Positions are 32-bit, as the catalogue format has it.
class File {
 public:
  virtual ~File() = default;

  // Returns the number of bytes read: fewer than size at the end of the file
  // or on a read error.
  virtual size_t read(void* buf, size_t size) = 0;
  // Returns the number of bytes accepted; fewer than size on a write error
  // (a full disk, a file-size limit). Bytes may be held until flush(), the
  // next read or seek, or close(); their failure shows there.
  virtual size_t write(const void* buf, size_t size) = 0;
  // Sends out held bytes. False when any write of this file failed.
  virtual bool flush() { return true; }
  // The next byte (0-255), or -1 at the end of the file or on an error.
  virtual int getc() = 0;
  // False when the position would be negative or the seek fails.
  virtual bool seek(int32_t offset, Whence whence) = 0;
  // The position, or -1 when it does not fit 32 bits.
  virtual int32_t tell() = 0;
  // The time and date of the file's last change as DOS packed words.
  virtual bool getftime(uint16_t* time, uint16_t* date) = 0;
  // Flushes and closes. False when any write of this file failed, so a caller
  // never reports a file as written that is not. Later calls return false.
  virtual bool close() = 0;
  // What the first failed operation of this file ran into; kNone when none
  // failed.
  virtual PlatformError lastError() const { return PlatformError::kNone; }
};

#endif  // QUAVRIX_PLATFORM_DISK_FILE_H_
