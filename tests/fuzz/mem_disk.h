// An in-memory file and a one-directory disk for the fuzz targets: fast,
// with no file system state left between inputs. Files are named without
// regard to case, as on the real disk; everything else reports failure.
#ifndef QUAVRIX_TESTS_FUZZ_MEM_DISK_H_
#define QUAVRIX_TESTS_FUZZ_MEM_DISK_H_

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/disk/disk.h"
#include "platform/disk/file.h"

// A file over a byte string that the disk owns. Reads past the end give
// short counts; a seek beyond the end is allowed, as on POSIX.
class MemFile : public File {
 public:
  MemFile(std::string* bytes, OpenMode mode) : bytes_(bytes), mode_(mode) {}

  size_t read(void* buf, size_t size) override;
  size_t write(const void* buf, size_t size) override;
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override;
  bool getftime(uint16_t* time, uint16_t* date) override;
  bool close() override;

  // Injected faults: reads stop (a read error) once `bytes` more have been
  // read; writes take only `bytes` more; every seek fails.
  void failReadsAfter(int64_t bytes) { readBudget_ = bytes; }
  void failWritesAfter(int64_t bytes) { writeBudget_ = bytes; }
  void failSeeks() { failSeeks_ = true; }

 private:
  std::string* bytes_;
  OpenMode mode_;
  int64_t pos_ = 0;
  bool closed_ = false;
  int64_t readBudget_ = -1;  // -1: no limit
  int64_t writeBudget_ = -1;
  bool failSeeks_ = false;
  bool writeFailed_ = false;
};

class MemDisk : public Disk {
 public:
  // The bytes of a file, created empty if missing.
  std::string& file(const std::string& name);
  bool exists(const std::string& name) const;
  // Every file, by upper-case name.
  const std::map<std::string, std::string>& files() const { return files_; }

  int getDisk() override { return 2; }
  std::string getCurDir() override { return ""; }
  bool changeDir(const char*) override { return false; }
  std::unique_ptr<DirListing> openDir(const char*) override { return nullptr; }
  int findFirst(const char*, FindBlock*) override { return 1; }
  int findNext(FindBlock*) override { return 1; }
  std::unique_ptr<File> open(const char* path, OpenMode mode) override;
  bool remove(const char* path) override;
  bool rename(const char* from, const char* to) override;
  bool hostPath(const char*, std::string*) override { return false; }

  // Called for every file opened, to inject its faults.
  std::function<void(MemFile*)> onOpen;

 private:
  std::map<std::string, std::string> files_;  // by upper-case name
};

#endif  // QUAVRIX_TESTS_FUZZ_MEM_DISK_H_
