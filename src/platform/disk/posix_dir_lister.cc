// The directory lister over POSIX: readdir through a descriptor, the
// directory's identity and times from fstat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/disk/dir_lister.h"
#include "platform/disk/linux_dir_parts.h"
#include "platform/disk/posix_dir_entry.h"
#include "platform/disk/posix_error.h"

namespace {

int64_t nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

DirStamp stampOf(const struct stat& st) {
  DirStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.modifiedNs = nanoseconds(st.st_mtim);
  stamp.changedNs = nanoseconds(st.st_ctim);
  return stamp;
}

// Opens a directory for listing and tells what it is; nullptr (errno set)
// when it cannot be read.
DIR* openListing(const std::string& hostDir, struct stat* st) {
  const int fd = openHostDir(hostDir);
  if (fd < 0) return nullptr;
  DIR* dir = nullptr;
  if (fstat(fd, st) != 0 || (dir = fdopendir(fd)) == nullptr) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return nullptr;
  }
  return dir;
}

// Every entry but "." and "..", in the host's order, each kind as
// entryKind tells it. Closes the listing; false (errno set) when reading it
// failed.
bool readListing(DIR* dir, HostListing* listing) {
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const EntryKind kind = entryKind(dirfd(dir), entry->d_name, entry->d_type);
    listing->add(name, kind.isDir, kind.isFile, kind.isLink, false);
  }
  int readError = errno;
  closedir(dir);
  errno = readError;
  return readError == 0;
}

}  // namespace

int openHostDir(const std::string& hostDir) {
  int fd;
  do {
    fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

EntryKind entryKind(int dirFd, const char* name, unsigned char type) {
  EntryKind kind;
  kind.isDir = type == DT_DIR;
  kind.isLink = type == DT_LNK;
  kind.isFile = type == DT_REG;
  if (type == DT_UNKNOWN) {
    struct stat own;
    if (fstatat(dirFd, name, &own, AT_SYMLINK_NOFOLLOW) == 0) {
      kind.isLink = S_ISLNK(own.st_mode);
      kind.isDir = S_ISDIR(own.st_mode);
    }
  }
  if (kind.isLink) {
    struct stat target;
    kind.isDir =
        fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
  }
  return kind;
}

PlatformError listHostDir(const std::string& hostDir, HostListing* listing,
                          DirStamp* stamp) {
  struct stat st;
  DIR* dir = openListing(hostDir, &st);
  if (dir == nullptr) return errorFromErrno(errno);
  *stamp = stampOf(st);
  // A directory's size is about the bytes of its entries on most file
  // systems: room for the names at once, rather than copies as they grow.
  const auto bytes =
      static_cast<size_t>(std::clamp<off_t>(st.st_size, 4096, off_t{4} << 20));
  const unsigned numParts = numListingParts(dirfd(dir), bytes);
  if (numParts > 1 && listInParts(dirfd(dir), numParts, bytes, listing)) {
    closedir(dir);
    return PlatformError::kNone;
  }
  listing->reserve(bytes);
  if (!readListing(dir, listing)) return errorFromErrno(errno);
  return PlatformError::kNone;
}

bool stampHostDir(const std::string& hostDir, DirStamp* stamp) {
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0) return false;
  *stamp = stampOf(st);
  return true;
}

int64_t wallClockNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

std::string dirCacheKey(const std::string& hostDir) { return hostDir; }

const bool kHostFoldsAllCase = false;

std::string foldHostCase(std::string_view name) { return foldDosName(name); }
