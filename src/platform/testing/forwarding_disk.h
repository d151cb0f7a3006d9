// A Disk and a File that pass every call to another one, so that a test
// double overrides only the calls it changes. A new Disk or File method is
// added here once and every double built on these forwards it.
#ifndef QUAVRIX_PLATFORM_TESTING_FORWARDING_DISK_H_
#define QUAVRIX_PLATFORM_TESTING_FORWARDING_DISK_H_

#include <memory>
#include <string>

#include "platform/disk/disk.h"
#include "platform/disk/file.h"

class ForwardingFile : public File {
 public:
  explicit ForwardingFile(std::unique_ptr<File> file)
      : file_(std::move(file)) {}

  size_t read(void* buf, size_t size) override {
    return file_->read(buf, size);
  }
  size_t write(const void* buf, size_t size) override {
    return file_->write(buf, size);
  }
  bool flush() override { return file_->flush(); }
  int getc() override { return file_->getc(); }
  bool seek(int32_t offset, Whence whence) override {
    return file_->seek(offset, whence);
  }
  int32_t tell() override { return file_->tell(); }
  bool getftime(uint16_t* time, uint16_t* date) override {
    return file_->getftime(time, date);
  }
  bool close() override { return file_->close(); }
  PlatformError lastError() const override { return file_->lastError(); }

 protected:
  File* file() { return file_.get(); }

 private:
  std::unique_ptr<File> file_;
};

// Forwards to a disk it does not own.
class ForwardingDisk : public Disk {
 public:
  explicit ForwardingDisk(Disk* disk) : disk_(disk) {}

  int getDisk() override { return disk_->getDisk(); }
  std::string getCurDir() override { return disk_->getCurDir(); }
  bool changeDir(const char* path) override { return disk_->changeDir(path); }
  std::unique_ptr<DirListing> openDir(const char* path) override {
    return disk_->openDir(path);
  }
  int findFirst(const char* pattern, FindBlock* block) override {
    return disk_->findFirst(pattern, block);
  }
  int findNext(FindBlock* block) override { return disk_->findNext(block); }
  std::unique_ptr<File> open(const char* path, OpenMode mode) override {
    return disk_->open(path, mode);
  }
  bool remove(const char* path) override { return disk_->remove(path); }
  bool rename(const char* from, const char* to) override {
    return disk_->rename(from, to);
  }
  bool hostPath(const char* path, std::string* host) override {
    return disk_->hostPath(path, host);
  }
  PlatformError lastError() const override { return disk_->lastError(); }
  size_t longestPath() const override { return disk_->longestPath(); }
  bool isFileAt(File* file, const char* path) override {
    return disk_->isFileAt(file, path);
  }
  void setNextRead(NextRead rule) override { disk_->setNextRead(rule); }

 protected:
  Disk* disk() { return disk_; }

 private:
  Disk* disk_;
};

#endif  // QUAVRIX_PLATFORM_TESTING_FORWARDING_DISK_H_
