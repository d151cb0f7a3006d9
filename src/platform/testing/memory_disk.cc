/*
 * Keeps files as strings in a map keyed by upper-case name, so "a.qvx" and "A.QVX" reach the same
 * bytes. open hands out a stream that points at the map's string, so a write shows in file() at
 * once, before any flush or close. Each stream has its own position and closed state.
 */
#include "platform/testing/memory_disk.h"

#include <algorithm>
#include <cstring>

namespace {

std::string upper(const char* name) {
  std::string s = name;
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

size_t MemoryFile::read(void* buf, size_t size) {
  if (closed_ || mode_ == OpenMode::kWrite || mode_ == OpenMode::kCreateNew) {
    return 0;
  }
  // Signed, as a seek may have left pos_ past the end: 3 bytes at position 5 give -2, read as
  // none.
  int64_t have = static_cast<int64_t>(bytes_->size()) - pos_;
  size_t n = have <= 0 ? 0 : std::min(size, static_cast<size_t>(have));
  if (n > 0) std::memcpy(buf, bytes_->data() + pos_, n);
  pos_ += n;
  return n;
}

size_t MemoryFile::write(const void* buf, size_t size) {
  if (closed_ || mode_ == OpenMode::kRead) return 0;
  // Each write appends, wherever a seek or a read left the position.
  if (mode_ == OpenMode::kAppendRead) pos_ = bytes_->size();
  // replace throws when pos_ is past the end, so the gap is filled first.
  if (static_cast<int64_t>(bytes_->size()) < pos_) bytes_->resize(pos_);
  bytes_->replace(pos_, size, static_cast<const char*>(buf), size);
  pos_ += size;
  return size;
}

int MemoryFile::getc() {
  unsigned char c;
  return read(&c, 1) == 1 ? c : -1;
}

bool MemoryFile::seek(int32_t offset, Whence whence) {
  if (closed_) return false;
  int64_t base = whence == Whence::kSet   ? 0
                 : whence == Whence::kCur ? pos_
                                          : bytes_->size();
  int64_t to = base + offset;
  if (to < 0 || to > INT32_MAX) return false;
  pos_ = to;
  return true;
}

int32_t MemoryFile::tell() { return closed_ ? -1 : static_cast<int32_t>(pos_); }

// DOS packing: seconds count in twos, so 2 is 4 seconds; years count from 1980, so 21 is 2001.
bool MemoryFile::getftime(uint16_t* time, uint16_t* date) {
  *time = (13 << 11) | (5 << 5) | 2;
  *date = (21 << 9) | (7 << 5) | 4;
  return !closed_;
}

bool MemoryFile::close() {
  bool wasOpen = !closed_;
  closed_ = true;
  return wasOpen;
}

std::string& MemoryDisk::file(const std::string& name) {
  return files_[upper(name.c_str())];
}

bool MemoryDisk::exists(const std::string& name) const {
  return files_.count(upper(name.c_str())) != 0;
}

bool MemoryDisk::changeDir(const char* path) {
  return std::strcmp(path, "\\") == 0 || upper(path) == "C:\\";
}

std::unique_ptr<File> MemoryDisk::open(const char* path, OpenMode mode) {
  std::string key = upper(path);
  auto it = files_.find(key);
  if (mode == OpenMode::kCreateNew && it != files_.end()) return nullptr;
  if (it == files_.end()) {
    if (mode == OpenMode::kRead) return nullptr;
    it = files_.emplace(key, std::string()).first;
  }
  if (mode == OpenMode::kWrite) it->second.clear();
  // Map entries stay put while others come and go; this one must outlive the stream.
  return std::make_unique<MemoryFile>(&it->second, mode);
}

bool MemoryDisk::remove(const char* path) {
  return files_.erase(upper(path)) != 0;
}

bool MemoryDisk::rename(const char* from, const char* to) {
  auto it = files_.find(upper(from));
  if (it == files_.end()) return false;
  // Taken out before the erase, so renaming "a" to "A" keeps the bytes; an existing target is
  // overwritten.
  std::string bytes = std::move(it->second);
  files_.erase(it);
  files_[upper(to)] = std::move(bytes);
  return true;
}
