// A read-only File over bytes already in memory: a small song read whole in
// one call can then be looked at in many places without a call per look.
#ifndef QUAVRIX_PLATFORM_DISK_BYTES_FILE_H_
#define QUAVRIX_PLATFORM_DISK_BYTES_FILE_H_

#include <cstddef>
#include <cstdint>

#include "platform/disk/file.h"

class BytesFile : public File {
 public:
  // The bytes must outlive the file; `file` gives the time and date.
  BytesFile(const uint8_t* bytes, size_t size, File* file)
      : bytes_(bytes), size_(size), file_(file) {}

  size_t read(void* buf, size_t size) override;
  size_t write(const void*, size_t) override { return 0; }
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override;
  bool getftime(uint16_t* time, uint16_t* date) override {
    return file_->getftime(time, date);
  }
  bool close() override { return true; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  File* file_;
  size_t pos_ = 0;
};

#endif  // QUAVRIX_PLATFORM_DISK_BYTES_FILE_H_
