// The tree reader on Linux: a directory opened once, listed through that
// descriptor (getdents64, with none of a DIR stream's own calls), given the
// 8.3 names its table gives, and held open for its files, which are opened
// relative to it as PosixDisk's search opens them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/disk/linux_pseudo_fs.h"
#include "platform/disk/posix_dir_entry.h"
#include "platform/disk/posix_disk.h"
#include "platform/disk/posix_error.h"
#include "platform/disk/posix_file.h"
#include "platform/disk/tree_reader.h"
#include "platform/dos/dos_name.h"

namespace {

std::string joinHostName(const std::string& hostDir, std::string_view name) {
  std::string path = hostDir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// An entry as listed: what a directory's table holds of it.
struct Listed {
  uint32_t offset;  // of its name, NUL-ended, in the names
  bool isDir;
  bool isFile;  // listed as a regular file (not a link to one)
  bool isLink;
};

// True when the directory (of device dev, open as fd) is on a pseudo file
// system. Asked of the host once per device and thread: a tree mostly lies
// on one file system.
bool onPseudoFsOf(int fd, dev_t dev) {
  thread_local bool known = false;
  thread_local dev_t knownDev = 0;
  thread_local bool knownPseudo = false;
  if (!known || knownDev != dev) {
    knownPseudo = onPseudoFs(fd);
    knownDev = dev;
    known = true;
  }
  return knownPseudo;
}

// Every entry of the open directory but "." and "..", in the host's order,
// each kind as entryKind tells it, as the disk's lister does. False (errno set)
// when reading failed.
bool listEntries(int fd, std::vector<Listed>* entries,
                 std::vector<char>* names) {
  thread_local std::vector<char> buffer(32 << 10);
  for (;;) {
    const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      const EntryKind kind = entryKind(fd, entry->d_name, entry->d_type);
      entries->push_back({static_cast<uint32_t>(names->size()), kind.isDir,
                          kind.isFile, kind.isLink});
      names->insert(names->end(), name.begin(), name.end());
      names->push_back('\0');
    }
  }
}

class PosixTreeDir : public TreeDir {
 public:
  // fd: the directory, open and listed, now this one's; dev its device.
  PosixTreeDir(int fd, dev_t dev, std::vector<Listed> listed,
               std::vector<char> names)
      : names_(std::move(names)),
        fd_(fd),
        pseudoFs_(onPseudoFsOf(fd, dev)),
        dev_(dev) {
    const auto nameOf = [this](const Listed& entry) {
      return std::string_view(names_.data() + entry.offset);
    };
    std::sort(listed.begin(), listed.end(),
              [&nameOf](const Listed& a, const Listed& b) {
                return hostNameLess(nameOf(a), nameOf(b));
              });
    std::vector<HostEntry> hosts;
    hosts.reserve(listed.size());
    for (const Listed& entry : listed) {
      hosts.push_back({nameOf(entry), entry.isDir, {}});
    }
    const std::vector<DosName> dosNames = makeDosNames(hosts);
    items_.resize(listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
      DirItem& item = items_[i];
      const std::string_view dos = dosNames[i].view();
      std::memcpy(item.name, dos.data(),
                  std::min(dos.size(), size_t{kDosNameSize - 1}));
      item.hostName.assign(hosts[i].name);
      item.isDir = listed[i].isDir;
      item.skipped =
          item.hostName[0] == '.' || (listed[i].isLink && item.isDir);
    }
    isFile_.reserve(listed.size());
    for (const Listed& entry : listed) isFile_.push_back(entry.isFile);
  }
  ~PosixTreeDir() override { ::close(fd_); }
  PosixTreeDir(const PosixTreeDir&) = delete;
  PosixTreeDir& operator=(const PosixTreeDir&) = delete;

  const std::vector<DirItem>& items() const override { return items_; }

  std::unique_ptr<File> open(size_t index, int32_t* size,
                             PlatformError* why) const override {
    const char* name = items_[index].hostName.c_str();
    *why = PlatformError::kNone;
    // A file listed as regular on a real file system is opened as it is
    // found, never through a link put in its place since.
    const bool listedOpen = isFile_[index] && !pseudoFs_;
    struct stat st;
    int err = 0;
    std::unique_ptr<File> file;
    if (listedOpen) {
      file = PosixFile::openAt(fd_, name, OpenMode::kRead, nullptr, &st, &dev_,
                               &err);
    }
    if (!file) {
      // Looked at without opening, so that a FIFO is never waited on: what
      // is no regular file is passed over.
      if (fstatat(fd_, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
      }
      // A link, a file of a kernel's view, or one that may open now that a
      // link stands in its place or descriptors are free: opened as a file
      // named by its path is.
      if (!listedOpen || err == ELOOP || err == EMFILE || err == ENFILE) {
        struct stat opened;
        file = PosixFile::openAt(fd_, name, OpenMode::kRead, why, &opened);
        if (!file) return nullptr;
      } else {
        *why = errorFromErrno(err);
        return nullptr;
      }
    }
    *size =
        st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    return file;
  }

 private:
  std::vector<char> names_;
  std::vector<DirItem> items_;
  std::vector<bool> isFile_;
  int fd_;
  bool pseudoFs_;  // or not known to be real
  dev_t dev_;
};

class PosixTreeReader : public TreeReader {
 public:
  std::unique_ptr<TreeDir> openDir(const std::string& hostDir,
                                   PlatformError* why) const override {
    // As a change into it checks, before it is listed.
    if (access(hostDir.c_str(), X_OK) != 0) {
      *why = errorFromErrno(errno);
      return nullptr;
    }
    const int fd = openHostDir(hostDir);
    struct stat st;
    std::vector<Listed> listed;
    std::vector<char> names;
    if (fd < 0 || fstat(fd, &st) != 0 || !listEntries(fd, &listed, &names)) {
      *why = errorFromErrno(errno);
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    *why = PlatformError::kNone;
    return std::make_unique<PosixTreeDir>(fd, st.st_dev, std::move(listed),
                                          std::move(names));
  }

  std::string join(const std::string& hostDir,
                   const std::string& name) const override {
    return joinHostName(hostDir, name);
  }
};

}  // namespace

const TreeReader* PosixDisk::treeReader() {
  static const PosixTreeReader reader;
  return &reader;
}
