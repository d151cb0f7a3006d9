// A File over a host file descriptor.
#ifndef QUAVRIX_PLATFORM_POSIX_FILE_H_
#define QUAVRIX_PLATFORM_POSIX_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"
#include "platform/posix_error.h"

// Reads go through a buffer; writes go straight to the descriptor (retried
// on EINTR, short writes continued), so write() reports exactly what
// reached the file. Only regular files are opened; a FIFO is never waited on.
class PosixFile : public File {
 public:
  // nullptr when the host file cannot be opened in that mode or is not a
  // regular file; *error (if given) then says why.
  static std::unique_ptr<PosixFile> open(const std::string& hostPath,
                                         OpenMode mode,
                                         PlatformError* error = nullptr);
  ~PosixFile() override;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  size_t read(void* buf, size_t size) override;
  size_t write(const void* buf, size_t size) override;
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override;
  bool getftime(uint16_t* time, uint16_t* date) override;
  bool close() override;

  // The first failure met by this file, kNone while all went well.
  PlatformError lastError() const { return error_; }

 private:
  explicit PosixFile(int fd) : fd_(fd) {}
  void fail(int err);
  // Refills the read buffer; false at the end of the file or on an error.
  bool refill();
  // Moves the descriptor back to the logical position, dropping read-ahead.
  bool dropReadAhead();

  static constexpr size_t kBufferSize = 16 * 1024;

  int fd_;
  bool writeFailed_ = false;
  PlatformError error_ = PlatformError::kNone;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t bufPos_ = 0;
  size_t bufEnd_ = 0;  // the descriptor stands bufEnd_ - bufPos_ bytes ahead
};

#endif  // QUAVRIX_PLATFORM_POSIX_FILE_H_
