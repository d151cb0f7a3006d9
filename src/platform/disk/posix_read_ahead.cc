#include "platform/disk/posix_read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/disk/file_memory.h"

namespace {

FilePieces piecesOf(const PosixFile::PreRead& from) {
  FilePieces pieces;
  pieces.size = from.st.st_size;
  pieces.head = from.head;
  pieces.headLen = from.headLen;
  pieces.next = from.next;
  pieces.nextStart = from.nextStart;
  pieces.nextLen = from.nextLen;
  pieces.tail = from.tail;
  pieces.tailStart = from.st.st_size - static_cast<off_t>(PosixFile::kTailSize);
  pieces.tailLen = from.tailLen;
  return pieces;
}

// A detached file's bytes, kept with it.
class PosixPiecesFile : public PiecesFile {
 public:
  PosixPiecesFile(const PosixFile::PreRead& from, std::string hostPath)
      : PiecesFile(piecesOf(from)),
        hostPath_(std::move(hostPath)),
        mtime_(from.st.st_mtime),
        dev_(from.st.st_dev),
        ino_(from.st.st_ino) {
    std::memcpy(head_, from.head, from.headLen);
    std::memcpy(next_, from.next, from.nextLen);
    std::memcpy(tail_, from.tail, from.tailLen);
    pieces_.head = head_;
    pieces_.next = next_;
    pieces_.tail = tail_;
  }
  static void* operator new(size_t size) { return takeStreamMemory(size); }
  static void operator delete(void* memory, size_t size) {
    keepStreamMemory(memory, size);
  }

 private:
  std::unique_ptr<File> reopen() override {
    struct stat st;
    std::unique_ptr<PosixFile> file = PosixFile::openAt(
        AT_FDCWD, hostPath_.c_str(), OpenMode::kRead, nullptr, &st);
    if (!file || st.st_dev != dev_ || st.st_ino != ino_) return nullptr;
    return file;
  }
  bool pieceTime(uint16_t* time, uint16_t* date) override {
    PosixFile::dosTimeOf(mtime_, time, date);
    return true;
  }

  std::string hostPath_;
  time_t mtime_;
  dev_t dev_;
  ino_t ino_;
  unsigned char head_[sizeof PosixFile::PreRead::head];
  unsigned char next_[sizeof PosixFile::PreRead::next];
  unsigned char tail_[PosixFile::kTailSize];
};

// The slots of the last search, kept for the next: a run's directories use
// the same few pages. Touched on the search's thread only; taken only when
// no work shares them still.
std::shared_ptr<PosixFile::PreRead[]> spareSlots;

std::shared_ptr<PosixFile::PreRead[]> slotsFor(
    const std::shared_ptr<PosixFile::PreRead[]>* shared) {
  if (shared != nullptr) return *shared;
  if (spareSlots && spareSlots.use_count() == 1) return std::move(spareSlots);
  return std::make_unique<PosixFile::PreRead[]>(ReadAhead::kWindow);
}

}  // namespace

std::unique_ptr<PosixAheadWork> PosixAheadWork::make(
    std::shared_ptr<const DirTable> table, int dirFd, dev_t dirDev,
    std::vector<uint32_t> indexes, PosixFile::NextRead nextRead,
    PiecesCover cover, const PosixAheadWork* sharing) {
  const int fd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  return std::unique_ptr<PosixAheadWork>(
      new PosixAheadWork(std::move(table), fd, dirDev, std::move(indexes),
                         nextRead, cover, sharing));
}

PosixAheadWork::PosixAheadWork(std::shared_ptr<const DirTable> table, int dirFd,
                               dev_t dirDev, std::vector<uint32_t> indexes,
                               PosixFile::NextRead nextRead, PiecesCover cover,
                               const PosixAheadWork* sharing)
    : table_(std::move(table)),
      dirFd_(dirFd),
      dirDev_(dirDev),
      indexes_(std::move(indexes)),
      nextRead_(nextRead),
      cover_(cover),
      slots_(slotsFor(sharing != nullptr ? &sharing->slots_ : nullptr)) {
  for (int& fd : threadDirFds_) fd = -1;
  threadDirFds_[0] = dirFd_;
}

PosixAheadWork::~PosixAheadWork() {
  // Every slot of this work was taken or dropped: none holds a descriptor
  // of it.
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
  into.detached = false;
  PosixFile::preRead(dirFdOf(thread), dirDev_,
                     table_->entries()[indexes_[file]].hostName, nextRead_,
                     &into);
  // The close of a file its reader needs no more is made here, beside the
  // search's thread rather than on it.
  if (cover_ != nullptr && into.fd >= 0 && cover_(piecesOf(into))) {
    ::close(std::exchange(into.fd, -1));
    into.detached = true;
  }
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

std::unique_ptr<File> detachedFile(const PosixFile::PreRead& from,
                                   std::string hostPath) {
  return std::make_unique<PosixPiecesFile>(from, std::move(hostPath));
}
