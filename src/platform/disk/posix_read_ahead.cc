#include "platform/disk/posix_read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// The slots of the last search, kept for the next: a run's directories use
// the same few pages. Touched on the search's thread only.
std::unique_ptr<PosixFile::PreRead[]> spareSlots;

}  // namespace

std::unique_ptr<PosixAheadWork> PosixAheadWork::make(
    std::shared_ptr<const DirTable> table, int dirFd, dev_t dirDev,
    std::vector<uint32_t> indexes, PosixFile::NextRead nextRead) {
  const int fd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return std::unique_ptr<PosixAheadWork>(new PosixAheadWork(
      std::move(table), fd, dirDev, std::move(indexes), nextRead));
}

PosixAheadWork::PosixAheadWork(std::shared_ptr<const DirTable> table, int dirFd,
                               dev_t dirDev, std::vector<uint32_t> indexes,
                               PosixFile::NextRead nextRead)
    : table_(std::move(table)),
      dirFd_(dirFd),
      dirDev_(dirDev),
      indexes_(std::move(indexes)),
      nextRead_(nextRead),
      slots_(spareSlots
                 ? std::move(spareSlots)
                 : std::make_unique<PosixFile::PreRead[]>(ReadAhead::kWindow)) {
  for (int& fd : threadDirFds_) fd = -1;
  threadDirFds_[0] = dirFd_;
}

PosixAheadWork::~PosixAheadWork() {
  // Every slot was taken or dropped: none holds a descriptor.
  spareSlots = std::move(slots_);
  for (int fd : threadDirFds_) {
    if (fd >= 0 && fd != dirFd_) ::close(fd);
  }
  ::close(dirFd_);
}

int PosixAheadWork::dirFdOf(unsigned thread) {
  int& dirFd = threadDirFds_[thread];
  if (dirFd < 0) {
    dirFd = openat(dirFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) dirFd = dirFd_;
  }
  return dirFd;
}

bool PosixAheadWork::fill(uint32_t file, uint32_t slot, unsigned thread) {
  PosixFile::PreRead& into = slots_[slot];
  PosixFile::preRead(dirFdOf(thread), dirDev_,
                     table_->entries()[indexes_[file]].hostName, nextRead_,
                     &into);
  return into.cold;
}

bool PosixAheadWork::prefetch(uint32_t file, unsigned thread) {
  return PosixFile::prefetch(dirFdOf(thread), dirDev_,
                             table_->entries()[indexes_[file]].hostName);
}

void PosixAheadWork::drop(uint32_t slot) {
  PosixFile::PreRead& from = slots_[slot];
  if (from.fd >= 0) ::close(std::exchange(from.fd, -1));
}
