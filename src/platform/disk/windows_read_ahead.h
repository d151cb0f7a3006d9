// A search's files as the Windows disk reads them ahead: each opened by its
// long path and first read (WindowsFile::preRead).
#ifndef QUAVRIX_PLATFORM_DISK_WINDOWS_READ_AHEAD_H_
#define QUAVRIX_PLATFORM_DISK_WINDOWS_READ_AHEAD_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/dir_table.h"
#include "platform/disk/read_ahead.h"
#include "platform/disk/windows_file.h"

class WindowsAheadWork : public AheadWork {
 public:
  // The entries of `table` at `indexes`, in that order, in the directory
  // whose system path is dirPath.
  WindowsAheadWork(std::shared_ptr<const DirTable> table, std::wstring dirPath,
                   std::vector<uint32_t> indexes,
                   WindowsFile::NextRead nextRead);

  bool fill(uint32_t file, uint32_t slot, unsigned thread) override;
  void drop(uint32_t slot) override;

  const std::vector<uint32_t>& indexes() const { return indexes_; }
  WindowsFile::PreRead& slot(uint32_t slot) { return slots_[slot]; }

 private:
  std::shared_ptr<const DirTable> table_;  // the names stay while in use
  std::wstring dirPath_;                   // ending in a backslash
  std::vector<uint32_t> indexes_;
  WindowsFile::NextRead nextRead_;
  std::unique_ptr<WindowsFile::PreRead[]> slots_;  // ReadAhead::kWindow
};

#endif  // QUAVRIX_PLATFORM_DISK_WINDOWS_READ_AHEAD_H_
