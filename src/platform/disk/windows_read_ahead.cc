/*
 * Opens a search's files and makes their first reads into a fixed set of slots, each holding one
 * file until a stream takes its handle or drop() closes it.
 */
#include "platform/disk/windows_read_ahead.h"

#include <windows.h>

#include <utility>

#include "platform/windows_unicode.h"

WindowsAheadWork::WindowsAheadWork(std::shared_ptr<const DirTable> table,
                                   std::wstring dirPath,
                                   std::vector<uint32_t> indexes,
                                   WindowsFile::NextRead nextRead)
    : table_(std::move(table)),
      dirPath_(std::move(dirPath)),
      indexes_(std::move(indexes)),
      nextRead_(nextRead),
      slots_(std::make_unique<WindowsFile::PreRead[]>(ReadAhead::kWindow)) {
  // A drive's root such as "C:\" already ends in a backslash, so one is added only where it is
  // lacking.
  if (dirPath_.empty() || dirPath_.back() != L'\\') dirPath_ += L'\\';
}

bool WindowsAheadWork::fill(uint32_t file, uint32_t slot, unsigned) {
  const std::wstring path =
      dirPath_ + wideFromUtf8(table_->entries()[indexes_[file]].host());
  WindowsFile::preRead(path, nextRead_, &slots_[slot]);
  return false;  // the system gives no cheap way to tell a cold file
}

void WindowsAheadWork::drop(uint32_t slot) {
  WindowsFile::PreRead& from = slots_[slot];
  if (from.handle != nullptr) CloseHandle(std::exchange(from.handle, nullptr));
}
