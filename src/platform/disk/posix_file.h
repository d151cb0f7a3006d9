// A File over a host file descriptor.
#ifndef QUAVRIX_PLATFORM_DISK_POSIX_FILE_H_
#define QUAVRIX_PLATFORM_DISK_POSIX_FILE_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "platform/disk/file.h"
#include "platform/disk/kept_blocks.h"
#include "platform/disk/posix_error.h"

// Reads go through a buffer. Small writes are held in a buffer of their own
// and go out whole (retried on EINTR, short writes continued) before any
// read, seek, tell or time, on flush() and on close(); a write that fails
// shows in the next write, flush() or close(). Only regular files are
// opened; a FIFO is never waited on. A read-only stream reads at offsets
// (no seek reaches the host) and, where a read follows no other, reads 1 KiB
// (or what was asked, if more) rather than a whole buffer, unless its head
// was not in the page cache.
class PosixFile : public File {
 public:
  // nullptr when the host file cannot be opened in that mode or is not a
  // regular file; *error (if given) then says why.
  static std::unique_ptr<PosixFile> open(const std::string& hostPath,
                                         OpenMode mode,
                                         PlatformError* error = nullptr);
  // The same for a name relative to an open directory; *st (if given)
  // receives what the open file is. A file of a pseudo file system (procfs,
  // sysfs...) is never opened for reading: its "regular" files are the
  // kernel's views, the program's own environment among them. *err (if
  // given) receives the errno value of a failure, 0 on success.
  // listedDev (if given) is the device of dirFd, whose file system the
  // caller has found real, and says name was listed there as a regular
  // file: a link put in its place since is not followed (ELOOP), and a file
  // on another device (a mount point) has its file system checked.
  static std::unique_ptr<PosixFile> openAt(int dirFd, const char* name,
                                           OpenMode mode, PlatformError* error,
                                           struct stat* st = nullptr,
                                           const dev_t* listedDev = nullptr,
                                           int* err = nullptr);
  ~PosixFile() override;
  // One stream's memory is kept for the next, as a run opens file after file.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size);
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  size_t read(void* buf, size_t size) override;
  size_t write(const void* buf, size_t size) override;
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override;
  bool getftime(uint16_t* time, uint16_t* date) override;
  bool close() override;
  bool flush() override;

  // The first failure met by this file, kNone while all went well.
  PlatformError lastError() const override { return error_; }
  // True when the host path (not followed if a link) is this open file.
  bool isAt(const std::string& host) const;
  // A modification time as getftime gives it.
  static void dosTimeOf(time_t mtime, uint16_t* time, uint16_t* date);

  // A read-only stream's first reads, made on another thread before the
  // stream exists: the open, then what a reader of heads and tails asks
  // first, the first block and, beyond that, the last kTailSize bytes, and
  // the block where the reader goes next when its head says it jumps; then
  // (preReadAt) what else its reader is known to read, while room lasts.
  static constexpr size_t kBufferSize = 16 * 1024;
  static constexpr size_t kTailSize = 128;
  // Room for the bytes read beyond the head and the tail, in kMostMore
  // pieces at most: the block at the jump, then, as room is made by
  // keeping of each only what its reader reads, such as the frames a tag's
  // reader meets past a large one.
  static constexpr size_t kMoreSize = 1024;
  static constexpr size_t kMostMore = 4;
  // From a file's first bytes, where its reader reads next (0: it reads on).
  using NextRead = uint32_t (*)(const uint8_t* head, size_t size);
  struct PreRead {
    PreRead() = default;
    PreRead(const PreRead&) = delete;
    PreRead& operator=(const PreRead&) = delete;
    ~PreRead();  // closes a descriptor not taken up
    int fd = -1;
    int err = 0;  // why the open failed
    struct stat st {};
    bool cold = false;  // the head was not in the page cache
    // Closed by its filler, as its reader needs nothing beyond the bytes
    // read (fd is -1, err 0).
    bool detached = false;
    uint32_t headLen = 0;
    uint32_t tailLen = 0;
    // The pieces in `more`, one after another in the order read.
    uint32_t numMore = 0;
    uint32_t moreLen[kMostMore];
    off_t moreStart[kMostMore];
    unsigned char tail[kTailSize];
    unsigned char head[1024];  // kHeadSize
    unsigned char more[kMoreSize];
  };
  // Opens name as openAt(dirFd, name, kRead, ..., &listedDev) does and
  // reads; nextRead (if given) says where the reader goes after the head.
  static void preRead(int dirFd, dev_t listedDev, const char* name,
                      NextRead nextRead, PreRead* into);
  // Reads one more piece of an opened pre-read file, up to a head's worth
  // from `at`; false when nothing was read (no room left, or no bytes
  // there).
  static bool preReadAt(off_t at, PreRead* into);
  // Keeps of each piece in into->more only its first reach[i] bytes, those
  // its reader was seen to read; a piece of none goes.
  static void keepReach(const size_t* reach, PreRead* into);
  // Asks the disk for what preRead() will read of name, without waiting
  // for it; holds nothing after. True when its head was not in the page
  // cache.
  static bool prefetch(int dirFd, dev_t listedDev, const char* name);
  // The same for a file listed as regular, more cheaply: only the head is
  // asked for, whatever the size, and whether it was there is not told.
  static void prefetchHead(int dirFd, const char* name);
  // The stream of a pre-read file, its reads kept: nullptr when the open
  // failed. The descriptor is the stream's from here on; its close is left
  // to a helper (see closeAside).
  static std::unique_ptr<PosixFile> fromPreRead(PreRead* from);
  // While a search runs on this thread (between these two calls), the
  // pre-read streams closed here have their descriptors closed by a
  // helper, a batch at a time: a close takes the descriptor table's lock,
  // which every open of the helpers takes too. Such a close cannot fail
  // for the caller (the file was only read). The batch not yet handed over
  // goes when the last search ends; after it, closes are made at once.
  static void searchBegins();
  static void searchEnds();

 private:
  PosixFile(int fd, bool append, bool writable)
      : fd_(fd), append_(append), writable_(writable) {}
  void fail(int err);
  // The descriptor's position, asked of the host only when not known.
  off_t fdPosition();
  // Refills the read buffer, for a read of `want` bytes; false at the end of
  // the file or on an error.
  bool refill(size_t want = 1);
  // The open of a regular file: its descriptor, or -1 with *err set.
  static int openRegular(int dirFd, const char* name, OpenMode mode,
                         struct stat* st, int* err, const dev_t* listedDev);
  // A read-only stream's refill, at fdPos_.
  ssize_t readBlock(bool sequential, size_t want);
  // Moves the descriptor back to the logical position, dropping read-ahead.
  bool dropReadAhead();
  // Writes out the held bytes; false when they (or an earlier write) failed.
  bool flushWrites();
  // Writes to the descriptor; returns how much reached the file.
  size_t writeOut(const unsigned char* in, size_t size);

  // A read that does not follow on from the last one: a head or a tail,
  // when the page cache holds the file.
  static constexpr size_t kHeadSize = 1024;

  int fd_;
  bool append_;  // every write lands at the end: the position after is unknown
  bool writable_;
  // The descriptor's position; -1 when not known. A read-only stream reads
  // with pread and keeps its position here alone.
  off_t fdPos_ = 0;
  // A read-only stream's modification time, taken when it was opened.
  bool haveMtime_ = false;
  time_t mtime_ = 0;
  off_t openSize_ = 0;  // a read-only stream's size when it was opened
  bool readBefore_ = false;
  bool cold_ = false;        // its head was not in the page cache
  bool closeAside_ = false;  // a pre-read stream: closed by a helper
  bool writeFailed_ = false;
  PlatformError error_ = PlatformError::kNone;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t bufPos_ = 0;
  size_t bufEnd_ = 0;  // the descriptor stands bufEnd_ - bufPos_ bytes ahead
  KeptBlocks kept_;    // a read-only stream's other blocks
  std::unique_ptr<unsigned char[]> wbuf_;  // writes not yet sent
  size_t wlen_ = 0;
};

#endif  // QUAVRIX_PLATFORM_DISK_POSIX_FILE_H_
