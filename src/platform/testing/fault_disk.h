// Failures injected into a real or an in-memory disk: files that cannot be
// opened or created, reads and writes that stop short, seeks and closes that
// fail, a refused rename; each reports the PlatformError a test chooses.
// Every other call goes through to the wrapped disk unchanged.
#ifndef QUAVRIX_PLATFORM_TESTING_FAULT_DISK_H_
#define QUAVRIX_PLATFORM_TESTING_FAULT_DISK_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/forwarding_disk.h"

// The faults of one file, or of every file of a kind. The room left is
// shared by the files that point at the same FileFaults, as the space on a
// disk is.
struct FileFaults {
  int64_t readRoom = -1;   // bytes reads still hand out, then a read error
  int64_t writeRoom = -1;  // bytes writes still take, then a write error
  bool failSeeks = false;
  bool failClose = false;                       // close reports a lost write
  PlatformError error = PlatformError::kOther;  // what the failures report
};

class FaultFile : public ForwardingFile {
 public:
  // `faults` is not owned and must outlive the file.
  FaultFile(std::unique_ptr<File> file, FileFaults* faults)
      : ForwardingFile(std::move(file)), faults_(faults) {}

  size_t read(void* buf, size_t size) override;
  size_t write(const void* buf, size_t size) override;
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  bool flush() override;
  bool close() override;
  PlatformError lastError() const override;

 private:
  FileFaults* faults_;
  bool failed_ = false;
};

class FaultDisk : public ForwardingDisk {
 public:
  explicit FaultDisk(Disk* disk) : ForwardingDisk(disk) {}

  std::set<std::string> unopenable;   // paths, exactly as opened
  std::set<std::string> unenterable;  // paths, exactly as changeDir has them
  bool failCreate = false;            // every open but for reading fails
  bool failRename = false;
  PlatformError error = PlatformError::kOther;  // what a failed call reports
  FileFaults reading;  // the faults of files opened for reading
  FileFaults writing;  // and of files opened for writing or appending
  // Every open, in order: the path and the mode.
  std::vector<std::pair<std::string, OpenMode>> opens;

  bool changeDir(const char* path) override;
  std::unique_ptr<File> open(const char* path, OpenMode mode) override;
  bool rename(const char* from, const char* to) override;
  PlatformError lastError() const override;

 private:
  bool injected_ = false;  // the last failure was one of ours
};

#endif  // QUAVRIX_PLATFORM_TESTING_FAULT_DISK_H_
