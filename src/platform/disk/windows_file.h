// A File over a Windows file handle.
#ifndef QUAVRIX_PLATFORM_DISK_WINDOWS_FILE_H_
#define QUAVRIX_PLATFORM_DISK_WINDOWS_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/disk/file.h"
#include "platform/disk/kept_blocks.h"

// Reads go through a buffer; writes go straight to the handle, so a failed
// write shows in its own result. In kAppendRead mode the handle may only
// append, so every write lands at the end whatever the position. Only disk
// files are opened: a device name (a console, a serial port) is refused.
class WindowsFile : public File {
 public:
  // path: a wide host path. nullptr when the file cannot be opened in that
  // mode; *error (if given) then says why.
  static std::unique_ptr<WindowsFile> open(const std::wstring& path,
                                           OpenMode mode,
                                           PlatformError* error = nullptr);
  ~WindowsFile() override;
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  size_t read(void* buf, size_t size) override;
  size_t write(const void* buf, size_t size) override;
  bool flush() override { return !writeFailed_; }
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override;
  bool getftime(uint16_t* time, uint16_t* date) override;
  bool close() override;
  PlatformError lastError() const override { return error_; }
  // True when the wide host path (not followed if a link) is this open file.
  bool isAt(const std::wstring& path) const;

  // A read-only file's first reads, made on another thread before the
  // stream exists: the open, its size, its first kHeadSize bytes, its last
  // kTailSize and the block where its reader goes next when the head says
  // it jumps.
  static constexpr size_t kHeadSize = 1024;
  static constexpr size_t kTailSize = 128;
  using NextRead = uint32_t (*)(const uint8_t* head, size_t size);
  struct PreRead {
    PreRead() = default;
    PreRead(const PreRead&) = delete;
    PreRead& operator=(const PreRead&) = delete;
    ~PreRead();              // closes a handle not taken up
    void* handle = nullptr;  // nullptr when the open failed
    uint32_t err = 0;        // why it failed
    uint64_t size = 0;
    uint32_t headLen = 0;
    uint32_t tailLen = 0;
    uint32_t nextLen = 0;
    int64_t nextStart = 0;
    unsigned char head[kHeadSize];
    unsigned char tail[kTailSize];
    unsigned char next[kHeadSize];
  };
  // Opens path as open(path, kRead) does and reads.
  static void preRead(const std::wstring& path, NextRead nextRead,
                      PreRead* into);
  // The stream of a pre-read file, its reads kept: nullptr when the open
  // failed. The handle is the stream's from here on.
  static std::unique_ptr<WindowsFile> fromPreRead(PreRead* from);

 private:
  WindowsFile(void* handle, bool append) : handle_(handle), append_(append) {}
  void fail(uint32_t err);
  // Reads at pos_ into the buffer, or takes a kept block holding it; false
  // at the end of the file or on error.
  bool refill();
  // Reads at an offset; false on error (fewer bytes at the end).
  static bool readAt(void* handle, int64_t at, void* buf, size_t size,
                     uint32_t* got);
  int64_t fileSize();

  static constexpr size_t kBufferSize = 16 * 1024;

  void* handle_;
  bool append_;
  bool closed_ = false;
  bool writeFailed_ = false;
  int64_t pos_ = 0;  // the stream's position
  PlatformError error_ = PlatformError::kNone;
  std::unique_ptr<unsigned char[]> buffer_;
  int64_t bufStart_ = 0;  // file offset of buffer_[0]
  size_t bufLen_ = 0;
  bool readOnly_ = false;  // pre-read: its other blocks are kept
  KeptBlocks kept_;
};

#endif  // QUAVRIX_PLATFORM_DISK_WINDOWS_FILE_H_
