// The Disk over the host file system: drive C: is the host's root, levels
// are matched without regard to case against host names and 8.3 names.
#ifndef QUAVRIX_PLATFORM_DISK_POSIX_DISK_H_
#define QUAVRIX_PLATFORM_DISK_POSIX_DISK_H_

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/dir_table.h"
#include "platform/disk/disk.h"
#include "platform/disk/level_walk.h"
#include "platform/disk/posix_error.h"

class PosixDisk : public Disk {
 public:
  // Starts in the process's current directory (the root if it is unknown).
  PosixDisk();
  // Starts in hostDir, an absolute host path of an existing directory.
  explicit PosixDisk(const std::string& hostDir);

  int getDisk() override;
  std::string getCurDir() override;
  bool changeDir(const char* path) override;
  std::unique_ptr<DirListing> openDir(const char* path) override;
  int findFirst(const char* pattern, FindBlock* block) override;
  int findNext(FindBlock* block) override;
  std::unique_ptr<File> open(const char* path, OpenMode mode) override;
  bool remove(const char* path) override;
  bool rename(const char* from, const char* to) override;
  bool hostPath(const char* path, std::string* host) override;
  bool foundHostName(const FindBlock& block, std::string* name) override;
  bool isFileAt(File* file, const char* path) override;
  void setNextRead(NextRead rule) override { nextRead_ = rule; }
  void willSearch(const std::vector<std::string>& dirs,
                  const char* pattern) override;
  const TreeReader* treeReader() override;
  void setPiecesCover(PiecesCover rule) override { cover_ = rule; }
  void listAhead(const char* path) override;
  // Files are opened by their whole host paths.
  size_t longestPath() const override { return PATH_MAX - 1; }

  // Why the last failed call failed.
  PlatformError lastError() const override { return error_; }

 private:
  using Levels = std::vector<std::string>;
  struct Search;
  struct NextAhead;

  // Turns a DOS path into host levels from the root. Every level must exist,
  // except that with mayCreate the last may be new (it keeps the name as
  // given). *exists tells which happened; *isDir whether it is a directory.
  bool resolve(const char* path, bool mayCreate, Levels* levels,
               bool* exists = nullptr, bool* isDir = nullptr);
  // What dir holds under one DOS level.
  LevelLookup lookUpLevel(const Levels& dir, const std::string& level);
  // nullptr (*error set) when the directory cannot be read.
  std::shared_ptr<const DirTable> tableOf(const Levels& levels,
                                          PlatformError* error);
  // The search that found a file last, when path is the name it gave and
  // the current directory is still the one it searched; else nullptr.
  Search* lastFound(const char* path);
  bool failWith(PlatformError error);
  // Near the end of a search read ahead, starts reading ahead the next
  // directory the run searches, once its listing ahead is done, in the
  // slots the search gives back: the workers go on to its files while
  // this search takes in its last ones, and its own search takes that
  // read-ahead up if it finds the same listing. False when that listing is
  // not done yet (asked again at the next file).
  bool startNextAhead(const Search& search);

  static std::string joinHost(const Levels& levels, size_t count);
  static std::string joinHost(const Levels& levels) {
    return joinHost(levels, levels.size());
  }

  Levels cwd_;
  uint64_t cwdChanges_ = 0;  // tells a search whether cwd_ is still its own
  DirCache cache_;
  // The search that found a file last: open() takes the file it already
  // holds open, when that is the file asked for.
  // The weak hold says whether it still lives, without the atomic
  // increments of a lock for every file.
  std::weak_ptr<Search> lastSearch_;
  Search* lastSearchRaw_ = nullptr;
  PlatformError error_ = PlatformError::kNone;
  NextRead nextRead_ = nullptr;  // for the files a search reads ahead
  PiecesCover cover_ = nullptr;  // for those too
  // The read-ahead started by startNextAhead(), until a search takes it up
  // or the next search of any other directory ends it.
  std::shared_ptr<NextAhead> nextAhead_;  // one owner: shared for its deleter
};

#endif  // QUAVRIX_PLATFORM_DISK_POSIX_DISK_H_
