#include "platform/disk/posix_read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/disk/file_memory.h"

namespace {

// The pieces of a pre-read file, its bytes at head, more and tail (the
// slot's, or copies laid out as in it); those of `more` from index
// *firstMore (if asked) on.
FilePieces piecesOf(const PosixFile::PreRead& from, const unsigned char* head,
                    const unsigned char* more, const unsigned char* tail,
                    size_t* firstMore = nullptr) {
  static_assert(PosixFile::kMostMore + 2 <= FilePieces::kMost);
  FilePieces pieces;
  pieces.size = from.st.st_size;
  pieces.add(head, 0, from.headLen);
  if (firstMore != nullptr) *firstMore = pieces.count;
  for (uint32_t i = 0; i < from.numMore; ++i) {
    pieces.add(more, from.moreStart[i], from.moreLen[i]);
    more += from.moreLen[i];
  }
  pieces.add(tail, from.st.st_size - static_cast<off_t>(PosixFile::kTailSize),
             from.tailLen);
  return pieces;
}

// A detached file's bytes, kept with it.
class PosixPiecesFile : public PiecesFile {
 public:
  PosixPiecesFile(const PosixFile::PreRead& from, std::string hostPath)
      : PiecesFile(piecesOf(from, head_, more_, tail_)),
        hostPath_(std::move(hostPath)),
        mtime_(from.st.st_mtime),
        dev_(from.st.st_dev),
        ino_(from.st.st_ino) {
    size_t numMore = 0;
    for (uint32_t i = 0; i < from.numMore; ++i) numMore += from.moreLen[i];
    std::memcpy(head_, from.head, from.headLen);
    std::memcpy(more_, from.more, numMore);
    std::memcpy(tail_, from.tail, from.tailLen);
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
  unsigned char more_[PosixFile::kMoreSize];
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
  if (cover_ == nullptr || into.fd < 0) return into.cold;
  // What the reader reads beyond the bytes read so far is read here too, a
  // few blocks at most: the rule says where it first goes beyond them. Not
  // with one warm worker: it has no time to spare for the search's reads
  // (the heavy tags on two processors: 1.06 times slower); nor by the
  // search itself, whose reader will read them anyway.
  const size_t mostReads =
      thread != 0 && ReadAhead::warmWorkers() >= 2 ? PosixFile::kMostMore : 0;
  for (size_t numRead = 0;; ++numRead) {
    size_t reach[FilePieces::kMost] = {};
    size_t firstMore = 0;
    FilePieces pieces =
        piecesOf(into, into.head, into.more, into.tail, &firstMore);
    pieces.reach = reach;
    pieces.readOn = mostReads > 0;
    const int64_t at = cover_(pieces);
    if (at == kPiecesCover) {
      // The close of a file its reader needs no more is made here, beside
      // the search's thread rather than on it.
      ::close(std::exchange(into.fd, -1));
      into.detached = true;
      break;
    }
    if (numRead == mostReads) break;
    // Room for the next block: of those before it, only what was read.
    PosixFile::keepReach(reach + firstMore, &into);
    if (!PosixFile::preReadAt(static_cast<off_t>(at), &into)) break;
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
