// The Disk over the Windows file system: the real drives, each with its own
// current directory as DOS kept them, and 8.3 names made by the program's
// own alias scheme from the long names, not taken from the volume, so that a
// tree reads the same here as on POSIX. Files are opened through the long
// path an alias stands for.
#ifndef QUAVRIX_PLATFORM_DISK_WINDOWS_DISK_H_
#define QUAVRIX_PLATFORM_DISK_WINDOWS_DISK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/dir_table.h"
#include "platform/disk/disk.h"

class WindowsDisk : public Disk {
 public:
  // Starts on the process's current drive and directory.
  WindowsDisk();
  // Starts in hostDir, a host path "X:\..." (UTF-8, either separator) of an
  // existing directory.
  explicit WindowsDisk(const std::string& hostDir);

  int getDisk() override;
  std::string getCurDir() override;
  bool changeDir(const char* path) override;
  std::unique_ptr<DirListing> openDir(const char* path) override;
  int findFirst(const char* pattern, FindBlock* block) override;
  int findNext(FindBlock* block) override;
  std::unique_ptr<File> open(const char* path, OpenMode mode) override;
  bool remove(const char* path) override;
  bool rename(const char* from, const char* to) override;
  // The long host path, "X:\Long Name\...", in UTF-8.
  bool hostPath(const char* path, std::string* host) override;
  bool isFileAt(File* file, const char* path) override;
  void setNextRead(NextRead rule) override { nextRead_ = rule; }
  void listAhead(const char* path) override;

  PlatformError lastError() const override { return error_; }

 private:
  using Levels = std::vector<std::string>;  // host names below a drive root
  struct Place {
    char drive = 'C';
    Levels levels;
  };
  struct Search;

  void startIn(const std::wstring& hostDir);
  // The current directory of a drive, learnt from the system at first use.
  Levels& cwdOf(char drive);
  // Turns a DOS path into a drive and host levels. Every level must exist,
  // except that with mayCreate the last may be new (it keeps the name as
  // given). *exists tells which happened; *isDir whether it is a directory.
  bool resolve(const char* path, bool mayCreate, Place* place,
               bool* exists = nullptr, bool* isDir = nullptr);
  // nullptr (*error set) when the directory cannot be read.
  std::shared_ptr<const DirTable> tableOf(char drive, const Levels& levels,
                                          size_t count, PlatformError* error);
  void forget(char drive, const Levels& levels, size_t count);
  bool failWith(PlatformError error);

  char drive_ = 'C';
  Levels cwd_[26];
  bool known_[26] = {};
  DirCache cache_;
  PlatformError error_ = PlatformError::kNone;
  NextRead nextRead_ = nullptr;  // for the files a search reads ahead
  // The search that found a file last: open() takes the file it holds open,
  // when that is the file asked for.
  std::weak_ptr<Search> lastSearch_;
};

// A host path for the system: "\\?\" in front of "X:\levels", so that long
// paths and names with trailing blanks reach the file system as they are.
std::wstring systemPath(char drive, const std::vector<std::string>& levels,
                        size_t count);

// True for a name that Windows takes as a device in any directory (CON, NUL,
// COM1, "aux.txt"...), case ignored.
bool isDeviceName(const std::string& name);

#endif  // QUAVRIX_PLATFORM_DISK_WINDOWS_DISK_H_
