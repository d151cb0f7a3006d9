// PosixDisk's directories and files: listings, the search with its
// read-ahead, and opening, removing and renaming files.
#include "platform/disk/posix_disk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/disk/linux_pseudo_fs.h"
#include "platform/disk/part_files.h"
#include "platform/disk/posix_dir_entry.h"
#include "platform/disk/posix_file.h"
#include "platform/disk/posix_read_ahead.h"
#include "platform/dos/dos_path.h"
#include "platform/signals/posix_signals.h"

namespace {

// A listing reads from the table it started with, so entries made or
// removed meanwhile neither appear nor vanish halfway through.
class PosixDirListing : public DirListing {
 public:
  PosixDirListing(std::shared_ptr<const DirTable> table, bool atRoot)
      : table_(std::move(table)), numDots_(atRoot ? 0 : 2) {}

  bool next(char name[kDosNameSize]) override {
    if (next_ < numDots_) {
      std::strcpy(name, next_ == 0 ? "." : "..");
      ++next_;
      return true;
    }
    size_t index = next_ - numDots_;
    if (index >= table_->entries().size()) return false;
    copyDosName(table_->entries()[index].dos(), name);
    ++next_;
    return true;
  }

  bool nextItem(DirItem* item) override {
    if (next_ < numDots_) next_ = numDots_;
    size_t index = next_ - numDots_;
    if (index >= table_->entries().size()) return false;
    const DirEntry& entry = table_->entries()[index];
    copyDosName(entry.dos(), item->name);
    item->hostName.assign(entry.host());
    item->isDir = entry.isDir;
    item->skipped = entry.hostName[0] == '.' || (entry.isLink && entry.isDir);
    ++next_;
    return true;
  }

  static void copyDosName(std::string_view dos, char name[kDosNameSize]) {
    size_t n = std::min(dos.size(), size_t{kDosNameSize - 1});
    std::memcpy(name, dos.data(), n);
    name[n] = '\0';
  }

 private:
  std::shared_ptr<const DirTable> table_;
  size_t numDots_;
  size_t next_ = 0;
};

}  // namespace

// A read-ahead of the files of a directory a run searches next, started
// before its search (PosixDisk::startNextAhead): what its search needs to
// take it up.
struct PosixDisk::NextAhead {
  std::string hostDir;  // with a trailing '/'
  std::shared_ptr<const DirTable> table;
  std::string pattern;
  PosixFile::NextRead nextRead = nullptr;
  PiecesCover cover = nullptr;
  int dirFd = -1;
  dev_t dirDev = 0;
  std::unique_ptr<ReadAhead> ahead;
  PosixAheadWork* aheadWork = nullptr;  // owned by `ahead`
  ~NextAhead() {
    ahead.reset();  // its files given back, then the directory closed
    if (dirFd >= 0) ::close(dirFd);
  }
};

namespace {

bool searchMatches(const DirEntry& entry, const DosPattern& pattern) {
  return !entry.isDir && entry.hostName[0] != '.' &&
         matchDosPattern(pattern, entry.dos());
}

// The entries of a table a search of `pattern` opens as it finds them, in
// its order: the matches listed as regular files.
std::vector<uint32_t> filesOpened(const DirTable& table,
                                  const DosPattern& pattern) {
  std::vector<uint32_t> opened;
  const std::vector<DirEntry>& entries = table.entries();
  for (uint32_t i = 0; i < entries.size(); ++i) {
    if (entries[i].isFile && searchMatches(entries[i], pattern)) {
      opened.push_back(i);
    }
  }
  return opened;
}

// A directory a search opens its files relative to: its descriptor (-1
// when it cannot be opened), checked once here, not for every file.
struct SearchDir {
  int fd = -1;
  bool real = false;  // on a real file system (else, or unknown, a pseudo one)
  dev_t dev = 0;      // when real
};
SearchDir openSearchDir(const std::string& hostDir) {
  SearchDir dir;
  dir.fd = openHostDir(hostDir);
  struct stat st;
  dir.real = dir.fd >= 0 && fstat(dir.fd, &st) == 0 && !onPseudoFs(dir.fd);
  if (dir.real) dir.dev = st.st_dev;
  return dir;
}

// The read-ahead work of the files a search of `pattern` opens in `table`
// (*count of them), relative to `dir`; nullptr when too few are worth it.
std::unique_ptr<PosixAheadWork> aheadWorkFor(
    std::shared_ptr<const DirTable> table, const SearchDir& dir,
    const DosPattern& pattern, PosixFile::NextRead nextRead, PiecesCover cover,
    const PosixAheadWork* sharing, uint32_t* count) {
  std::vector<uint32_t> opened = filesOpened(*table, pattern);
  *count = static_cast<uint32_t>(opened.size());
  if (opened.size() != *count || !ReadAhead::worthIt(*count)) return nullptr;
  return PosixAheadWork::make(std::move(table), dir.fd, dir.dev,
                              std::move(opened), nextRead, cover, sharing);
}

}  // namespace

// What a FindBlock carries between findFirst and findNext. The directory is
// held open so that each file is looked at relative to it, without walking
// its full path again; a file found is opened at once (listed as regular,
// so never a FIFO), and its open tells its size and kind in one go.
struct PosixDisk::Search {
  // With `next` (a read-ahead of this very search), that one is taken up.
  Search(std::shared_ptr<const DirTable> t, std::string dir, std::string pat,
         uint64_t changes, PosixFile::NextRead nextRead, PiecesCover cover,
         std::shared_ptr<NextAhead> next)
      : table(std::move(t)),
        hostDir(std::move(dir)),
        patternText(std::move(pat)),
        pattern(compileDosPattern(patternText)),
        cwdChanges(changes) {
    PosixFile::searchBegins();
    if (next) {
      dirFd = std::exchange(next->dirFd, -1);
      dirDev = next->dirDev;
      ahead = std::move(next->ahead);
      aheadWork = next->aheadWork;
      numOpened = static_cast<uint32_t>(aheadWork->indexes().size());
      return;
    }
    const SearchDir opened = openSearchDir(hostDir);
    dirFd = opened.fd;
    pseudoFs = dirFd >= 0 && !opened.real;
    if (!opened.real) return;
    dirDev = opened.dev;
    // The files the search will open, in its order, opened ahead.
    uint32_t count;
    std::unique_ptr<PosixAheadWork> work =
        aheadWorkFor(table, opened, pattern, nextRead, cover, nullptr, &count);
    PosixAheadWork* held = work.get();
    if (work) ahead = ReadAhead::start(std::move(work), count);
    if (ahead) {
      aheadWork = held;
      numOpened = count;
    }
  }
  ~Search() {
    found.reset();  // closed with the rest the read-ahead hands over
    ahead.reset();
    PosixFile::searchEnds();
    if (dirFd >= 0) ::close(dirFd);
  }

  // The entry index of the file the read-ahead gives next; UINT32_MAX
  // after the last.
  uint32_t nextAhead() const {
    const std::vector<uint32_t>& indexes = aheadWork->indexes();
    const uint32_t taken = ahead->numTaken();
    return taken < indexes.size() ? indexes[taken] : UINT32_MAX;
  }

  bool matches(const DirEntry& entry) const {
    return searchMatches(entry, pattern);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // stat follows a link to its file and never opens what it looks at, so a
  // FIFO is passed over without being waited on.
  int stat(const char* host, struct stat* st) const {
    if (dirFd >= 0) return fstatat(dirFd, host, st, 0);
    return ::stat((hostDir + host).c_str(), st);
  }

  std::shared_ptr<const DirTable> table;
  std::string hostDir;  // with a trailing '/'
  std::string patternText;
  DosPattern pattern;
  uint64_t cwdChanges;
  int dirFd = -1;
  bool pseudoFs = false;  // or not known to be real
  dev_t dirDev = 0;
  std::unique_ptr<ReadAhead> ahead;
  PosixAheadWork* aheadWork = nullptr;  // the files ahead, owned by `ahead`
  uint32_t numOpened = 0;               // files read ahead
  bool nextTried = false;               // startNextAhead() was called
  // The file found last, while nobody has taken it; or why its open failed.
  std::unique_ptr<File> found;
  PlatformError foundError = PlatformError::kNone;
  const DirEntry* foundEntry = nullptr;
};

std::unique_ptr<DirListing> PosixDisk::openDir(const char* path) {
  Levels levels;
  bool isDir = false;
  if (!resolve(path, false, &levels, nullptr, &isDir)) return nullptr;
  if (!isDir) {
    failWith(PlatformError::kNotDirectory);
    return nullptr;
  }
  PlatformError error;
  std::shared_ptr<const DirTable> table = tableOf(levels, &error);
  if (table == nullptr) {
    failWith(error);
    return nullptr;
  }
  return std::make_unique<PosixDirListing>(std::move(table), levels.empty());
}

void PosixDisk::willSearch(const std::vector<std::string>& dirs,
                           const char* pattern) {
  const PlatformError before = error_;  // a hint leaves no failure behind
  std::vector<std::string> hostDirs;
  std::string host;
  for (const std::string& dir : dirs) {
    if (hostPath(dir.c_str(), &host)) hostDirs.push_back(host);
  }
  error_ = before;
  ReadAhead::searchesToCome(std::move(hostDirs), pattern ? pattern : "");
}

int PosixDisk::findFirst(const char* pattern, FindBlock* block) {
  block->search_.reset();
  block->next_ = 0;
  block->ff_error = PlatformError::kNone;
  PlatformError error;
  std::shared_ptr<const DirTable> table = tableOf(cwd_, &error);
  if (table == nullptr) {
    failWith(error);
    block->ff_error = error_;
    return -1;
  }
  std::string hostDir = joinHost(cwd_);
  ReadAhead::searchStarts(hostDir);
  if (hostDir.back() != '/') hostDir += '/';
  // The read-ahead started for this search, if it is one; any other is
  // given up, its files closed.
  std::shared_ptr<NextAhead> next = std::move(nextAhead_);
  const std::string patternText = pattern ? pattern : "";
  if (next && !(next->hostDir == hostDir && next->table == table &&
                next->pattern == patternText && next->nextRead == nextRead_ &&
                next->cover == cover_ && !next->ahead->followsAJob())) {
    next.reset();
  }
  block->search_ = std::make_shared<Search>(
      std::move(table), std::move(hostDir), patternText, cwdChanges_, nextRead_,
      cover_, std::move(next));
  return findNext(block);
}

int PosixDisk::findNext(FindBlock* block) {
  auto* search = static_cast<Search*>(block->search_.get());
  if (search == nullptr) return -1;
  search->found.reset();
  search->foundEntry = nullptr;
  search->foundError = PlatformError::kNone;
  const std::vector<DirEntry>& entries = search->table->entries();
  while (block->next_ < entries.size()) {
    const uint32_t index = block->next_++;
    const DirEntry& entry = entries[index];
    if (!search->matches(entry)) continue;
    struct stat st;
    std::unique_ptr<File> file;
    int err = 0;
    if (search->ahead && search->nextAhead() == index) {
      PosixFile::PreRead& opened =
          search->aheadWork->slot(search->ahead->take());
      if (!search->nextTried &&
          search->ahead->numTaken() + ReadAhead::kWindow >= search->numOpened) {
        search->nextTried = startNextAhead(*search);
      }
      st = opened.st;
      err = opened.err;
      if (opened.detached) {
        file = detachedFile(opened, search->hostDir + entry.hostName);
      } else {
        file = PosixFile::fromPreRead(&opened);
      }
    } else if (entry.isFile && search->dirFd >= 0 && !search->pseudoFs) {
      file = PosixFile::openAt(search->dirFd, entry.hostName, OpenMode::kRead,
                               nullptr, &st, &search->dirDev, &err);
    }
    // Not opened here (a link, even one put in the listed file's place
    // since, or it cannot be read): looked at without opening, so that
    // open() opens it by its path or reports what is wrong with it.
    if (!file &&
        (search->stat(entry.hostName, &st) != 0 || !S_ISREG(st.st_mode))) {
      continue;
    }
    search->found = std::move(file);
    search->foundEntry = &entry;
    // Why it could not be opened, so that open() need not try again; but
    // a link is opened as links are, and with descriptors short (the
    // workers held some) open() tries itself.
    search->foundError =
        err == 0 || err == ELOOP || err == EMFILE || err == ENFILE
            ? PlatformError::kNone
            : errorFromErrno(err);
    PosixDirListing::copyDosName(entry.dos(), block->ff_name);
    block->ff_fsize =
        st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    if (lastSearchRaw_ != search || lastSearch_.expired()) {
      lastSearch_ = std::static_pointer_cast<Search>(block->search_);
      lastSearchRaw_ = search;
    }
    return 0;
  }
  block->search_.reset();
  return -1;
}

bool PosixDisk::startNextAhead(const Search& search) {
  if (nextAhead_ || !ReadAhead::warm()) return true;
  // Only the directory the run announced it searches next.
  const std::string nextDir = ReadAhead::nextSearch();
  if (nextDir.empty()) return true;
  bool pending;
  std::shared_ptr<const DirTable> table = cache_.listedAhead(nextDir, &pending);
  if (!table) return !pending;  // not listed yet: asked again at the next file
  auto next = std::make_shared<NextAhead>();
  next->hostDir = nextDir;
  if (next->hostDir.back() != '/') next->hostDir += '/';
  if (next->hostDir == search.hostDir) return true;
  const SearchDir dir = openSearchDir(next->hostDir);
  next->dirFd = dir.fd;
  if (!dir.real) return true;
  next->dirDev = dir.dev;
  uint32_t count;
  std::unique_ptr<PosixAheadWork> work = aheadWorkFor(
      table, dir, search.pattern, nextRead_, cover_, search.aheadWork, &count);
  if (!work) return true;
  next->aheadWork = work.get();
  next->ahead = ReadAhead::startAfter(*search.ahead, std::move(work), count);
  if (!next->ahead) return true;
  next->table = std::move(table);
  next->pattern = search.patternText;
  next->nextRead = nextRead_;
  next->cover = cover_;
  nextAhead_ = std::move(next);
  return true;
}

PosixDisk::Search* PosixDisk::lastFound(const char* path) {
  if (path == nullptr) return nullptr;
  if (lastSearch_.expired()) return nullptr;
  Search* search = lastSearchRaw_;  // the block owns it, and it lives
  if (search->foundEntry == nullptr || search->cwdChanges != cwdChanges_ ||
      search->foundEntry->dos() != path) {
    return nullptr;
  }
  return search;
}

std::unique_ptr<File> PosixDisk::open(const char* path, OpenMode mode) {
  // The file a search has just found, by the name it gave, from the same
  // current directory: already open.
  if (mode == OpenMode::kRead) {
    Search* search = lastFound(path);
    if (search != nullptr && search->found) {
      error_ = PlatformError::kNone;
      return std::move(search->found);
    }
    if (search != nullptr && search->foundError != PlatformError::kNone) {
      error_ = search->foundError;
      return nullptr;
    }
  }
  Levels levels;
  bool exists = false;
  bool isDir = false;
  if (!resolve(path, mode != OpenMode::kRead, &levels, &exists, &isDir)) {
    return nullptr;
  }
  if (isDir) {
    failWith(PlatformError::kNotFile);
    return nullptr;
  }
  PlatformError error;
  const std::string host = joinHost(levels);
  // A part file is noted with every signal held off from its creation on: a
  // signal that ends the program in between would leave it behind.
  const bool part = mode == OpenMode::kCreateNew;
  std::unique_ptr<PosixFile> file;
  if (part) {
    AllSignalsBlocked block;
    file = PosixFile::open(host, mode, &error);
    if (file) notePartFile(host);
  } else {
    file = PosixFile::open(host, mode, &error);
  }
  if (!exists) cache_.forget(joinHost(levels, levels.size() - 1));
  error_ = error;
  return file;
}

bool PosixDisk::remove(const char* path) {
  Levels levels;
  bool isDir = false;
  if (!resolve(path, false, &levels, nullptr, &isDir)) return false;
  if (isDir || levels.empty()) return failWith(PlatformError::kNotFile);
  if (unlink(joinHost(levels).c_str()) != 0) {
    return failWith(errorFromErrno(errno));
  }
  forgetPartFile(joinHost(levels));
  cache_.forget(joinHost(levels, levels.size() - 1));
  return true;
}

bool PosixDisk::rename(const char* from, const char* to) {
  Levels source, target;
  bool isDir = false;
  if (!resolve(from, false, &source, nullptr, &isDir)) return false;
  if (isDir || source.empty()) return failWith(PlatformError::kNotFile);
  if (!resolve(to, true, &target, nullptr, &isDir)) return false;
  if (isDir || target.empty()) return failWith(PlatformError::kNotFile);
  if (::rename(joinHost(source).c_str(), joinHost(target).c_str()) != 0) {
    return failWith(errorFromErrno(errno));
  }
  forgetPartFile(joinHost(source));
  cache_.forget(joinHost(source, source.size() - 1));
  cache_.forget(joinHost(target, target.size() - 1));
  return true;
}

bool PosixDisk::isFileAt(File* file, const char* path) {
  auto* own = dynamic_cast<PosixFile*>(file);
  if (own == nullptr) return true;  // a wrapped file: nothing to compare
  Levels levels;
  bool isDir = false;
  if (!resolve(path, false, &levels, nullptr, &isDir)) return false;
  if (isDir || levels.empty()) return false;
  const std::string host = joinHost(levels);
  if (own->isAt(host)) return true;
  // Whatever now has the name is another's: an ending signal leaves it be.
  forgetPartFile(host);
  return false;
}

bool PosixDisk::foundHostName(const FindBlock& block, std::string* name) {
  const auto* search = static_cast<const Search*>(block.search_.get());
  if (search == nullptr || search->foundEntry == nullptr ||
      search->foundEntry->dos() != block.ff_name) {
    return false;
  }
  *name = search->foundEntry->host();
  return true;
}

bool PosixDisk::hostPath(const char* path, std::string* host) {
  // The file a search has just found needs no lookup.
  if (Search* search = lastFound(path)) {
    *host = search->hostDir;
    *host += search->foundEntry->host();
    error_ = PlatformError::kNone;
    return true;
  }
  Levels levels;
  if (!resolve(path, false, &levels)) return false;
  *host = joinHost(levels);
  return true;
}
