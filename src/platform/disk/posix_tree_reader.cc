// The tree reader over POSIX: a directory listed into its table and held
// open, its files opened relative to it, as PosixDisk's search opens them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/disk/dir_table.h"
#include "platform/disk/linux_pseudo_fs.h"
#include "platform/disk/posix_disk.h"
#include "platform/disk/posix_error.h"
#include "platform/disk/posix_file.h"
#include "platform/disk/tree_reader.h"

namespace {

std::string joinHostName(const std::string& hostDir, std::string_view name) {
  std::string path = hostDir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

class PosixTreeDir : public TreeDir {
 public:
  PosixTreeDir(std::shared_ptr<const DirTable> table, const std::string& host)
      : table_(std::move(table)), prefix_(joinHostName(host, "")) {
    items_.reserve(table_->entries().size());
    for (const DirEntry& entry : table_->entries()) {
      DirItem item;
      const std::string_view dos = entry.dos();
      std::memcpy(item.name, dos.data(),
                  std::min(dos.size(), size_t{kDosNameSize - 1}));
      item.hostName.assign(entry.host());
      item.isDir = entry.isDir;
      item.skipped = entry.hostName[0] == '.' || (entry.isLink && entry.isDir);
      items_.push_back(std::move(item));
    }
    do {
      fd_ = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    // Checked once here, not for every file.
    struct stat st;
    pseudoFs_ = fd_ >= 0 && (fstat(fd_, &st) != 0 || onPseudoFs(fd_));
    if (fd_ >= 0 && !pseudoFs_) dev_ = st.st_dev;
  }
  ~PosixTreeDir() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixTreeDir(const PosixTreeDir&) = delete;
  PosixTreeDir& operator=(const PosixTreeDir&) = delete;

  const std::vector<DirItem>& items() const override { return items_; }

  std::unique_ptr<File> open(size_t index, int32_t* size,
                             PlatformError* why) const override {
    const DirEntry& entry = table_->entries()[index];
    *why = PlatformError::kNone;
    // Without the directory's descriptor, each file goes by its whole path.
    std::string path;
    const char* name = entry.hostName;
    if (fd_ < 0) {
      path = prefix_ + entry.hostName;
      name = path.c_str();
    }
    const int dirFd = fd_ >= 0 ? fd_ : AT_FDCWD;
    // A file listed as regular on a real file system is opened as it is
    // found, never through a link put in its place since.
    const bool listedOpen = entry.isFile && fd_ >= 0 && !pseudoFs_;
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
      if (fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
      }
      // A link, a file of a kernel's view, or one that may open now that a
      // link stands in its place or descriptors are free: opened as a file
      // named by its path is.
      if (!listedOpen || err == ELOOP || err == EMFILE || err == ENFILE) {
        struct stat opened;
        file = PosixFile::openAt(dirFd, name, OpenMode::kRead, why, &opened);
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
  std::shared_ptr<const DirTable> table_;
  std::vector<DirItem> items_;
  std::string prefix_;  // the directory's host path with a trailing '/'
  int fd_ = -1;
  bool pseudoFs_ = false;  // or not known to be real
  dev_t dev_ = 0;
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
    *why = PlatformError::kOther;
    std::shared_ptr<const DirTable> table =
        DirTable::build(hostDir, nullptr, why);
    if (table == nullptr) return nullptr;
    *why = PlatformError::kNone;
    return std::make_unique<PosixTreeDir>(std::move(table), hostDir);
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
