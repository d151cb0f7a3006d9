/*
 * Makes chosen file and disk calls fail. A file draws its bytes from shared room counters through
 * take(), and an injected fault sets its failed_, which stays set: later flush() and close() calls
 * fail, and lastError() gives the chosen error. The disk's injected_ is instead set anew by each
 * open, rename and changeDir, so lastError() can tell an injected failure from the wrapped disk's
 * own.
 */
#include "platform/testing/fault_disk.h"

#include <algorithm>

namespace {

// Takes up to `size` bytes out of `room`; -1 is room without limit.
size_t take(int64_t* room, size_t size) {
  if (*room < 0) return size;
  // Room 10 and size 16 give 10 and leave 0, after which every request gets 0.
  size_t n = std::min(size, static_cast<size_t>(*room));
  *room -= static_cast<int64_t>(n);
  return n;
}

}  // namespace

size_t FaultFile::read(void* buf, size_t size) {
  size_t allowed = take(&faults_->readRoom, size);
  if (allowed < size) failed_ = true;
  // With room 10, a read of 8 that finds 3 bytes leaves 2 after take() and gets 5 back, so the
  // room ends at 7.
  size_t n = ForwardingFile::read(buf, allowed);
  // What was taken but not read goes back: only real bytes use the room.
  if (faults_->readRoom >= 0) faults_->readRoom += allowed - n;
  return n;
}

size_t FaultFile::write(const void* buf, size_t size) {
  size_t allowed = take(&faults_->writeRoom, size);
  if (allowed < size) failed_ = true;
  size_t n = allowed == 0 ? 0 : ForwardingFile::write(buf, allowed);
  return n;
}

int FaultFile::getc() {
  // Under a limit the byte goes through read(), so that it uses up room and can set failed_.
  if (faults_->readRoom < 0) return ForwardingFile::getc();
  unsigned char c;
  return read(&c, 1) == 1 ? c : -1;
}

bool FaultFile::seek(int32_t offset, Whence whence) {
  if (faults_->failSeeks) {
    failed_ = true;
    return false;
  }
  return ForwardingFile::seek(offset, whence);
}

bool FaultFile::flush() { return ForwardingFile::flush() && !failed_; }

bool FaultFile::close() {
  // The wrapped file is closed even when a failure is to be reported.
  bool closed = ForwardingFile::close();
  if (faults_->failClose) failed_ = true;
  return closed && !failed_;
}

PlatformError FaultFile::lastError() const {
  return failed_ ? faults_->error : ForwardingFile::lastError();
}

bool FaultDisk::changeDir(const char* path) {
  injected_ = unenterable.count(path) != 0;
  return !injected_ && ForwardingDisk::changeDir(path);
}

std::unique_ptr<File> FaultDisk::open(const char* path, OpenMode mode) {
  // Recorded before the checks, so refused opens are listed too.
  opens.push_back({path, mode});
  const bool reads = mode == OpenMode::kRead;
  if (unopenable.count(path) != 0 || (failCreate && !reads)) {
    injected_ = true;
    return nullptr;
  }
  injected_ = false;
  std::unique_ptr<File> file = ForwardingDisk::open(path, mode);
  if (file == nullptr) return nullptr;
  // The file points into this disk's own faults: files of one kind share their room, and the disk
  // must outlive them.
  return std::make_unique<FaultFile>(std::move(file),
                                     reads ? &reading : &writing);
}

bool FaultDisk::rename(const char* from, const char* to) {
  injected_ = failRename;
  return !failRename && ForwardingDisk::rename(from, to);
}

PlatformError FaultDisk::lastError() const {
  return injected_ ? error : ForwardingDisk::lastError();
}
