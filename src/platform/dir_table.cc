#include "platform/dir_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_name.h"

namespace {

// A change within one tick of the file system's clock leaves the
// directory's times as they were, so a table read less than a tick after the
// last change is not trusted again. Times without a fraction of a second come
// from a coarse clock (FAT counts in two seconds); others from the kernel's
// clock, which ticks at least every 10 ms.
constexpr int64_t kCoarseTickNs = 2'000'000'000;
constexpr int64_t kFineTickNs = 50'000'000;

int64_t tickOf(const timespec& mtime, const timespec& ctime) {
  return mtime.tv_nsec == 0 && ctime.tv_nsec == 0 ? kCoarseTickNs : kFineTickNs;
}

// Tables kept at most; past that all are dropped, and with them the memory
// of names handed out. A run visits a base, its subdirectories and the way
// down to them.
constexpr size_t kMaxTables = 1024;

int64_t nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::shared_ptr<const DirTable> DirTable::build(const std::string& hostDir,
                                                const DirTable* previous) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  int fd;
  do {
    fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  DIR* dir = nullptr;
  if (fstat(fd, &st) != 0 || (dir = fdopendir(fd)) == nullptr) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return nullptr;
  }

  auto table = std::make_shared<DirTable>();
  table->dev_ = st.st_dev;
  table->ino_ = st.st_ino;
  table->mtimeNs_ = nanoseconds(st.st_mtim);
  table->ctimeNs_ = nanoseconds(st.st_ctim);
  table->readNs_ = nanoseconds(now);
  table->tickNs_ = tickOf(st.st_mtim, st.st_ctim);

  std::vector<HostEntry> hosts;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isDir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat target;
      isDir = fstatat(dirfd(dir), entry->d_name, &target, 0) == 0 &&
              S_ISDIR(target.st_mode);
    }
    hosts.push_back({std::string(name), isDir, ""});
  }
  int readError = errno;
  closedir(dir);
  if (readError != 0) {
    errno = readError;
    return nullptr;
  }

  std::sort(hosts.begin(), hosts.end(),
            [](const HostEntry& a, const HostEntry& b) {
              return hostNameLess(a.name, b.name);
            });
  if (previous != nullptr) {
    for (HostEntry& host : hosts) {
      auto it = previous->byHost_.find(host.name);
      if (it != previous->byHost_.end()) {
        host.previous = previous->entries_[it->second].dos;
      }
    }
  }
  std::vector<std::string> dosNames = makeDosNames(hosts);
  table->entries_.reserve(hosts.size());
  table->byHost_.reserve(hosts.size());
  table->byFoldedHost_.reserve(hosts.size());
  table->byDos_.reserve(hosts.size());
  for (size_t i = 0; i < hosts.size(); ++i) {
    uint32_t index = static_cast<uint32_t>(i);
    table->byHost_.emplace(hosts[i].name, index);
    table->byFoldedHost_.emplace(foldDosName(hosts[i].name), index);
    table->byDos_.emplace(foldDosName(dosNames[i]), index);
    table->entries_.push_back(
        {std::move(hosts[i].name), std::move(dosNames[i]), hosts[i].isDir});
  }
  return table;
}

const DirEntry* DirTable::find(std::string_view level) const {
  std::string key(level);
  auto it = byHost_.find(key);
  if (it == byHost_.end()) {
    key = foldDosName(level);
    it = byFoldedHost_.find(key);
    if (it == byFoldedHost_.end()) {
      it = byDos_.find(key);
      if (it == byDos_.end()) return nullptr;
    }
  }
  return &entries_[it->second];
}

std::shared_ptr<const DirTable> DirCache::get(const std::string& hostDir) {
  auto it = tables_.find(hostDir);
  const DirTable* previous = nullptr;
  if (it != tables_.end()) {
    struct stat st;
    const DirTable& old = *it->second.table;
    if (!it->second.stale && stat(hostDir.c_str(), &st) == 0 &&
        st.st_dev == old.dev_ && st.st_ino == old.ino_ &&
        nanoseconds(st.st_mtim) == old.mtimeNs_ &&
        nanoseconds(st.st_ctim) == old.ctimeNs_ &&
        old.readNs_ > std::max(old.mtimeNs_, old.ctimeNs_) + old.tickNs_) {
      return it->second.table;
    }
    previous = &old;
  }
  std::shared_ptr<const DirTable> table = DirTable::build(hostDir, previous);
  if (table == nullptr) {
    int saved = errno;
    tables_.erase(hostDir);
    errno = saved;
    return nullptr;
  }
  if (it == tables_.end() && tables_.size() >= kMaxTables) tables_.clear();
  tables_[hostDir] = Slot{table, false};
  return table;
}

void DirCache::forget(const std::string& hostDir) {
  auto it = tables_.find(hostDir);
  if (it != tables_.end()) it->second.stale = true;
}
