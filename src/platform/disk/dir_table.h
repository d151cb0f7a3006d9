// One host directory's entries in host-name order with their 8.3 names, and
// a cache that keeps each table while its directory is unchanged.
#ifndef QUAVRIX_PLATFORM_DISK_DIR_TABLE_H_
#define QUAVRIX_PLATFORM_DISK_DIR_TABLE_H_

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_name.h"

// The host name lies in its table's store, ended by a NUL.
struct DirEntry {
  const char* hostName = "";
  uint32_t hostSize = 0;
  DosName dosName;
  bool isDir = false;   // a directory, or a link to one
  bool isFile = false;  // listed as a regular file (not a link to one)
  bool isLink = false;  // a symbolic link

  std::string_view host() const { return {hostName, hostSize}; }
  std::string_view dos() const { return dosName.view(); }
};

// Entry numbers hashed by one of an entry's names, the names staying in the
// entries: open addressing, no allocation per entry or per lookup.
class NameIndex {
 public:
  enum class Key { kHost, kFoldedHost, kFoldedDos };
  // The first entry of each key wins.
  void build(const std::vector<DirEntry>& entries, Key key);
  bool built() const { return !slots_.empty(); }
  const DirEntry* find(const std::vector<DirEntry>& entries,
                       std::string_view name) const;

 private:
  Key key_ = Key::kHost;
  std::vector<uint32_t> slots_;
};

// Immutable once built, so a search can hold on to it while the cache moves
// on to a newer table.
class DirTable {
 public:
  DirTable() = default;
  // Entries point into the table's own store.
  DirTable(const DirTable&) = delete;
  DirTable& operator=(const DirTable&) = delete;

  // Reads the host directory; nullptr (errno set) when it cannot be read.
  // Entries still there keep their names from the previous table, if any.
  static std::shared_ptr<const DirTable> build(
      const std::string& hostDir, const DirTable* previous = nullptr);

  const std::vector<DirEntry>& entries() const { return entries_; }
  // One level's entry: the exact host name first, then a host name equal
  // without regard to case (the first in order), then an 8.3 name.
  const DirEntry* find(std::string_view level) const;
  // The entry of exactly this host name.
  const DirEntry* findHost(std::string_view name) const;

 private:
  friend class DirCache;
  std::vector<DirEntry> entries_;
  std::vector<char> names_;  // the host names, each ended by a NUL
  // Made at the first lookup that needs them (the program has one thread).
  mutable NameIndex byHost_;
  mutable NameIndex byFoldedHost_;
  mutable NameIndex byDos_;
  // What the directory looked like when it was read.
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  int64_t mtimeNs_ = 0;
  int64_t ctimeNs_ = 0;
  int64_t readNs_ = 0;  // wall clock when reading began
  int64_t tickNs_ = 0;  // the file system's clock tick, as far as it shows
};

class DirCache {
 public:
  // The table of a host directory, read again only when the directory has
  // changed since. nullptr (errno set) when it cannot be read.
  std::shared_ptr<const DirTable> get(const std::string& hostDir);
  // Reads a directory again at its next use, as after a change by this
  // process.
  void forget(const std::string& hostDir);

 private:
  struct Slot {
    std::shared_ptr<const DirTable> table;
    bool stale = false;
  };
  std::unordered_map<std::string, Slot> tables_;
};

#endif  // QUAVRIX_PLATFORM_DISK_DIR_TABLE_H_
