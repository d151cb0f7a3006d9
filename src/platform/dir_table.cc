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
// last change is not trusted again. Two seconds covers FAT's clock.
constexpr int64_t kRacyNs = 2'000'000'000;
// Enough for a base directory, its subdirectories and the way down to them.
constexpr size_t kMaxTables = 256;

int64_t nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::shared_ptr<const DirTable> DirTable::build(const std::string& hostDir) {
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
    hosts.push_back({std::string(name), isDir});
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
  if (it != tables_.end()) {
    struct stat st;
    const DirTable& old = *it->second;
    if (stat(hostDir.c_str(), &st) == 0 && st.st_dev == old.dev_ &&
        st.st_ino == old.ino_ && nanoseconds(st.st_mtim) == old.mtimeNs_ &&
        nanoseconds(st.st_ctim) == old.ctimeNs_ &&
        old.readNs_ > std::max(old.mtimeNs_, old.ctimeNs_) + kRacyNs) {
      return it->second;
    }
  }
  std::shared_ptr<const DirTable> table = DirTable::build(hostDir);
  if (table == nullptr) {
    tables_.erase(hostDir);
    return nullptr;
  }
  if (tables_.size() >= kMaxTables) tables_.clear();
  tables_[hostDir] = table;
  return table;
}
