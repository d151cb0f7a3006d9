// A disk whose files count their reads and seeks, so that a test or a bench
// sees what a screen costs in calls; every call goes through unchanged.
#ifndef QUAVRIX_PLATFORM_TESTING_COUNTING_DISK_H_
#define QUAVRIX_PLATFORM_TESTING_COUNTING_DISK_H_

#include <algorithm>
#include <memory>

#include "platform/testing/forwarding_disk.h"

struct IoCounts {
  long reads = 0;
  long seeks = 0;
  long getcs = 0;
  size_t largestRead = 0;  // the largest size asked of one read
};

class CountingFile : public ForwardingFile {
 public:
  // `counts` is not owned and must outlive the file.
  CountingFile(std::unique_ptr<File> file, IoCounts* counts)
      : ForwardingFile(std::move(file)), counts_(counts) {}

  size_t read(void* buf, size_t size) override {
    ++counts_->reads;
    counts_->largestRead = std::max(counts_->largestRead, size);
    return ForwardingFile::read(buf, size);
  }
  int getc() override {
    ++counts_->getcs;
    return ForwardingFile::getc();
  }
  bool seek(int32_t offset, Whence whence) override {
    ++counts_->seeks;
    return ForwardingFile::seek(offset, whence);
  }

 private:
  IoCounts* counts_;
};

class CountingDisk : public ForwardingDisk {
 public:
  CountingDisk(Disk* disk, IoCounts* counts)
      : ForwardingDisk(disk), counts_(counts) {}

  int numOpens = 0;

  std::unique_ptr<File> open(const char* path, OpenMode mode) override {
    ++numOpens;
    std::unique_ptr<File> file = ForwardingDisk::open(path, mode);
    if (file == nullptr) return nullptr;
    return std::make_unique<CountingFile>(std::move(file), counts_);
  }

 private:
  IoCounts* counts_;
};

#endif  // QUAVRIX_PLATFORM_TESTING_COUNTING_DISK_H_
