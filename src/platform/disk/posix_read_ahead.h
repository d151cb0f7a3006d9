// A search's files as the POSIX disk reads them ahead: each opened relative
// to the search's directory and first read (PosixFile::preRead).
#ifndef QUAVRIX_PLATFORM_DISK_POSIX_READ_AHEAD_H_
#define QUAVRIX_PLATFORM_DISK_POSIX_READ_AHEAD_H_

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/dir_table.h"
#include "platform/disk/pieces_file.h"
#include "platform/disk/posix_file.h"
#include "platform/disk/read_ahead.h"

class PosixAheadWork : public AheadWork {
 public:
  // The entries of `table` at `indexes`, in that order, each named relative
  // to dirFd (which need only live until this returns), a directory of
  // device dirDev on a real file system. nullptr when dirFd cannot be held.
  // Its filler reads on where `cover` says the reader goes beyond the
  // bytes read (PosixFile::preReadAt), and closes a file once they are all
  // its reader needs (PreRead::detached). With `sharing`, the slots are
  // that work's (for ReadAhead::startAfter).
  static std::unique_ptr<PosixAheadWork> make(
      std::shared_ptr<const DirTable> table, int dirFd, dev_t dirDev,
      std::vector<uint32_t> indexes, PosixFile::NextRead nextRead,
      PiecesCover cover, const PosixAheadWork* sharing = nullptr);
  // Made and destroyed on the search's thread.
  ~PosixAheadWork() override;

  bool fill(uint32_t file, uint32_t slot, unsigned thread) override;
  void drop(uint32_t slot) override;
  bool prefetch(uint32_t file, unsigned thread) override;

  const std::vector<uint32_t>& indexes() const { return indexes_; }
  PosixFile::PreRead& slot(uint32_t slot) { return slots_[slot]; }

 private:
  PosixAheadWork(std::shared_ptr<const DirTable> table, int dirFd, dev_t dirDev,
                 std::vector<uint32_t> indexes, PosixFile::NextRead nextRead,
                 PiecesCover cover, const PosixAheadWork* sharing);
  // The directory as thread `thread` names files in it.
  int dirFdOf(unsigned thread);

  std::shared_ptr<const DirTable> table_;  // the names stay while in use
  int dirFd_;                              // its own descriptor
  // Each worker looks names up in a descriptor of its own, so that the
  // threads do not share one open directory's counts; -1 until it needs one.
  int threadDirFds_[ReadAhead::kMostThreads];
  dev_t dirDev_;
  std::vector<uint32_t> indexes_;
  PosixFile::NextRead nextRead_;
  PiecesCover cover_;
  // ReadAhead::kWindow, shared with the work started after this one.
  std::shared_ptr<PosixFile::PreRead[]> slots_;
};

// The stream of a detached pre-read file (hostPath its whole host path):
// its bytes copied, its time from the open's stat, the file opened again
// by its path should a read go beyond them.
std::unique_ptr<File> detachedFile(const PosixFile::PreRead& from,
                                   std::string hostPath);

#endif  // QUAVRIX_PLATFORM_DISK_POSIX_READ_AHEAD_H_
