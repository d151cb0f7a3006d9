// PosixDisk's paths: DOS paths resolved to host levels, and the current
// directory it starts in, reports and changes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/disk/dir_recheck.h"
#include "platform/disk/level_walk.h"
#include "platform/disk/posix_disk.h"
#include "platform/dos/dos_path.h"

namespace {

// Looks host names up in one directory by their whole paths, as a listing
// would see them: a link is there though its target is not.
class HostLookUp {
 public:
  explicit HostLookUp(const std::string& hostDir) : path_(hostDir) {
    if (path_.back() != '/') path_ += '/';
    base_ = path_.size();
  }
  HostLook operator()(std::string_view name, bool* isDir) {
    path_.resize(base_);
    path_ += name;
    struct stat st;
    if (lstat(path_.c_str(), &st) != 0) {
      return errno == ENOENT ? HostLook::kMissing : HostLook::kUnsure;
    }
    if (S_ISLNK(st.st_mode)) {
      *isDir = ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
      *isDir = S_ISDIR(st.st_mode);
    }
    return HostLook::kThere;
  }
  LookUpHost function() {
    return [this](std::string_view name, bool* isDir) {
      return (*this)(name, isDir);
    };
  }

 private:
  std::string path_;
  size_t base_;
};

constexpr char kDrive = 'C';

std::vector<std::string> splitHost(const std::string& hostDir) {
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= hostDir.size()) {
    size_t end = hostDir.find('/', start);
    if (end == std::string::npos) end = hostDir.size();
    if (end > start) levels.push_back(hostDir.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

}  // namespace

PosixDisk::PosixDisk() {
  char* here = getcwd(nullptr, 0);
  if (here != nullptr) {
    cwd_ = splitHost(here);
    std::free(here);
  }
}

PosixDisk::PosixDisk(const std::string& hostDir) : cwd_(splitHost(hostDir)) {}

std::string PosixDisk::joinHost(const Levels& levels, size_t count) {
  if (count == 0) return "/";
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) size += 1 + levels[i].size();
  std::string host;
  host.reserve(size);
  for (size_t i = 0; i < count; ++i) {
    host += '/';
    host += levels[i];
  }
  return host;
}

bool PosixDisk::failWith(PlatformError error) {
  error_ = error;
  return false;
}

std::shared_ptr<const DirTable> PosixDisk::tableOf(const Levels& levels,
                                                   PlatformError* error) {
  return cache_.get(joinHost(levels), error);
}

void PosixDisk::listAhead(const char* path) {
  const PlatformError error = error_;
  Levels levels;
  bool isDir = false;
  if (resolve(path, false, &levels, nullptr, &isDir) && isDir) {
    cache_.listAhead(joinHost(levels));
  }
  error_ = error;
}

bool PosixDisk::resolve(const char* path, bool mayCreate, Levels* levels,
                        bool* exists, bool* isDir) {
  DosPath dos;
  if (path == nullptr || !parseDosPath(path, &dos)) {
    return failWith(PlatformError::kNotFound);
  }
  if (dos.drive != 0 && dos.drive != kDrive) {
    return failWith(PlatformError::kNoDrive);
  }
  // A path whose every level is a host name as it stands, as the run's own
  // changes of directory mostly are, is that path: one stat for the whole
  // of it, where the walk would stat each level's path in turn. A level
  // with a '~' is mostly an alias (the run's home under /tmp), which the
  // walk looks up anyway.
  if (std::none_of(
          dos.levels.begin(), dos.levels.end(), [](const std::string& l) {
            return l == "." || l == ".." || l.find('~') != std::string::npos;
          })) {
    Levels whole = dos.absolute ? Levels() : cwd_;
    whole.insert(whole.end(), dos.levels.begin(), dos.levels.end());
    struct stat st;
    if (::stat(joinHost(whole).c_str(), &st) == 0) {
      *levels = std::move(whole);
      if (exists != nullptr) *exists = true;
      if (isDir != nullptr) *isDir = S_ISDIR(st.st_mode);
      error_ = PlatformError::kNone;
      return true;
    }
  }
  const auto lookup = [this](const Levels& dir, const std::string& level) {
    return lookUpLevel(dir, level);
  };
  const PlatformError error =
      walkLevels(dos, dos.absolute ? Levels() : cwd_, mayCreate, lookup, levels,
                 exists, isDir);
  if (error != PlatformError::kNone) return failWith(error);
  error_ = PlatformError::kNone;
  return true;
}

LevelLookup PosixDisk::lookUpLevel(const Levels& dir,
                                   const std::string& level) {
  LevelLookup found;
  // A level that is a host name as it stands is that entry, as the table
  // would find it first: no table is read, so a busy parent directory
  // (such as /tmp) costs no listing at every change of directory.
  const std::string hostDir = joinHost(dir);
  std::string host = hostDir;
  if (host.back() != '/') host += '/';
  host += level;
  struct stat st;
  if (::stat(host.c_str(), &st) == 0) {
    found.found = true;
    found.host = level;
    found.isDir = S_ISDIR(st.st_mode);
    return found;
  }
  // An alias, or a name in another case. A table listed before that the
  // directory has changed since (as /tmp always has) may still tell, after
  // a few lookups, without the whole directory read again.
  bool holds = false;
  std::shared_ptr<const DirTable> table = cache_.cached(hostDir, &holds);
  if (table != nullptr && !holds) {
    HostLookUp lookUp(hostDir);
    switch (recheckLevel(*table, level, lookUp.function(), &found.host,
                         &found.isDir)) {
      case Recheck::kFound:
        found.found = true;
        return found;
      case Recheck::kAbsent:
        return found;
      case Recheck::kUnknown:
        break;
    }
    table = cache_.get(hostDir, &found.error);
  } else if (table == nullptr) {
    table = cache_.get(hostDir, &found.error);
  }
  if (const DirEntry* entry = table ? table->find(level) : nullptr) {
    found.found = true;
    found.host = entry->host();
    found.isDir = entry->isDir;
  }
  return found;
}

int PosixDisk::getDisk() { return kDrive - 'A'; }

std::string PosixDisk::getCurDir() {
  std::string dos;
  for (size_t i = 0; i < cwd_.size(); ++i) {
    if (i > 0) dos += '\\';
    const std::string hostDir = joinHost(cwd_, i);
    HostLookUp lookUp(hostDir);
    bool isDir = false;
    bool holds = false;
    PlatformError error;
    std::shared_ptr<const DirTable> table = cache_.cached(hostDir, &holds);
    if (table != nullptr && !holds) {
      // Changed since it was listed: a level that keeps its name, as the
      // level of a run's start directory in /tmp mostly does, needs no new
      // listing to tell.
      const DirEntry* entry = table->findHost(cwd_[i]);
      if (entry != nullptr && lookUp(cwd_[i], &isDir) == HostLook::kThere &&
          keepsDosName(*table, *entry, isDir, lookUp.function())) {
        dos += entry->dos();
        continue;
      }
      table = cache_.get(hostDir, &error);
    } else if (table == nullptr) {
      // Never listed: a level that is its own 8.3 name there, as "tmp" is
      // in "/", needs no listing either; once handed out so, it keeps the
      // name while it is there. (A twin handed out first would keep it.)
      bool twin = false;
      const bool given = cache_.handedOut(hostDir, cwd_[i], &twin);
      if (lookUp(cwd_[i], &isDir) == HostLook::kThere &&
          (given || (!twin && keepsOwnNameAtFirstListing(cwd_[i], isDir,
                                                         lookUp.function())))) {
        cache_.handOut(hostDir, cwd_[i]);
        dos += cwd_[i];
        continue;
      }
      table = cache_.get(hostDir, &error);
    }
    const DirEntry* entry = table ? table->find(cwd_[i]) : nullptr;
    // A level removed behind our back keeps its host name.
    dos += entry ? entry->dos() : std::string_view(cwd_[i]);
  }
  return dos;
}

bool PosixDisk::changeDir(const char* path) {
  Levels levels;
  bool isDir = false;
  if (!resolve(path, false, &levels, nullptr, &isDir)) return false;
  if (!isDir) return failWith(PlatformError::kNotDirectory);
  if (access(joinHost(levels).c_str(), X_OK) != 0) {
    return failWith(errorFromErrno(errno));
  }
  cwd_ = std::move(levels);
  ++cwdChanges_;
  return true;
}
