// One flat directory in memory, for tests, fuzz targets and benches that
// need no file system: fast, and nothing left between runs. Names are
// compared without regard to case, as on the real disk; no directories,
// listings or searches (those are tested on real temporary directories).
#ifndef QUAVRIX_PLATFORM_TESTING_MEMORY_DISK_H_
#define QUAVRIX_PLATFORM_TESTING_MEMORY_DISK_H_

#include <map>
#include <memory>
#include <string>

#include "platform/disk/disk.h"
#include "platform/disk/file.h"

// A stream over bytes in memory: its own, or a string someone else keeps for
// as long as the file lives. Reads past the end give short counts; a seek
// beyond the end is allowed, as on POSIX, and a write there fills the gap
// with zero bytes.
class MemoryFile : public File {
 public:
  explicit MemoryFile(std::string bytes, OpenMode mode = OpenMode::kRead)
      : owned_(std::move(bytes)), bytes_(&owned_), mode_(mode) {}
  MemoryFile(std::string* bytes, OpenMode mode) : bytes_(bytes), mode_(mode) {}

  size_t read(void* buf, size_t size) override;
  size_t write(const void* buf, size_t size) override;
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override;
  // 13:05:04 on 4 July 2001.
  bool getftime(uint16_t* time, uint16_t* date) override;
  bool close() override;

 private:
  std::string owned_;
  std::string* bytes_;
  OpenMode mode_;
  int64_t pos_ = 0;
  bool closed_ = false;
};

class MemoryDisk : public Disk {
 public:
  // The bytes of a file, created empty if missing.
  std::string& file(const std::string& name);
  bool exists(const std::string& name) const;
  // Every file, by upper-case name.
  std::map<std::string, std::string>& files() { return files_; }

  // Drive C:, its root current; changeDir succeeds only for the root.
  int getDisk() override { return 2; }
  std::string getCurDir() override { return ""; }
  bool changeDir(const char* path) override;
  std::unique_ptr<DirListing> openDir(const char*) override { return nullptr; }
  int findFirst(const char*, FindBlock*) override { return 1; }
  int findNext(FindBlock*) override { return 1; }
  std::unique_ptr<File> open(const char* path, OpenMode mode) override;
  bool remove(const char* path) override;
  bool rename(const char* from, const char* to) override;
  bool hostPath(const char*, std::string*) override { return false; }
  PlatformError lastError() const override { return PlatformError::kNotFound; }

 private:
  std::map<std::string, std::string> files_;  // by upper-case name
};

#endif  // QUAVRIX_PLATFORM_TESTING_MEMORY_DISK_H_
