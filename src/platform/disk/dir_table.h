// One host directory's entries in host-name order with their 8.3 names, and
// a cache that keeps each table while its directory is unchanged. Both are
// the same on every OS; each OS gives only its lister (dir_lister.h).
#ifndef QUAVRIX_PLATFORM_DISK_DIR_TABLE_H_
#define QUAVRIX_PLATFORM_DISK_DIR_TABLE_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/disk/error.h"
#include "platform/disk/read_ahead.h"
#include "platform/dos/dos_name.h"

// The host name lies in its table's store, ended by a NUL.
struct DirEntry {
  const char* hostName = "";
  uint32_t hostSize = 0;
  DosName dosName;
  bool isDir = false;   // a directory, or a link to one
  bool isFile = false;  // listed as a regular file (not a link to one)
  bool isLink = false;  // a symbolic link (a reparse point on Windows)
  bool hidden = false;  // hidden or system (Windows): no search finds it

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

// One directory as its host lists it, in the host's order: what an OS's
// lister fills.
class HostListing {
 public:
  // Room for about this many bytes of names.
  void reserve(size_t bytes);
  void add(std::string_view name, bool isDir, bool isFile, bool isLink,
           bool hidden);
  // Takes the entries of parts of the same directory listed apart, in
  // their order, after its own; their names stay in the parts' stores.
  void append(std::vector<HostListing>* parts);

  // Entry i as listed.
  struct Item {
    std::string_view name;
    bool isDir;
    bool isFile;
    bool isLink;
  };
  size_t size() const { return entries_.size(); }
  Item at(size_t i) const {
    const Listed& e = entries_[i];
    return {nameOf(e), e.isDir, e.isFile, e.isLink};
  }

 private:
  friend class DirTable;
  // The first 16 bytes of the name lowered as two numbers that compare as
  // the bytes do (names hold no NUL, so the zeros that pad a short name sort
  // it first): most comparisons of the sort need nothing else.
  struct Listed {
    uint64_t high;
    uint64_t low;
    uint32_t offset;  // in its store
    uint16_t size;
    uint8_t store;
    bool isDir;
    bool isFile;
    bool isLink;
    bool hidden;
  };
  std::string_view nameOf(const Listed& entry) const {
    return {nameAt(entry), entry.size};
  }
  const char* nameAt(const Listed& entry) const {
    return stores_[entry.store].data() + entry.offset;
  }
  // hostNameLess, mostly from the keys.
  bool less(const Listed& a, const Listed& b) const;
  void sortByHostName();

  // The names back to back, each ended by a NUL: one store for each part
  // listed apart (a few at most), which never moves once listed.
  std::vector<std::vector<char>> stores_;
  std::vector<Listed> entries_;
};

// What a directory looked like when it was listed. Where the host gives no
// identity or no separate change time, the lister leaves them 0 and repeats
// the modification time.
struct DirStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;  // since 1970
  int64_t changedNs = 0;
  friend bool operator==(const DirStamp&, const DirStamp&) = default;
};

// Immutable once built, so a search (and its read-ahead workers, which read
// only the entries) can hold on to it while the cache moves on to a newer
// table.
class DirTable {
 public:
  DirTable() = default;
  // Entries point into the table's own store.
  DirTable(const DirTable&) = delete;
  DirTable& operator=(const DirTable&) = delete;

  // Lists the host directory; nullptr (*error set) when it cannot be read.
  // Entries still there keep their names from the previous table, if any.
  // (A previous table may hold only some of the directory's entries.)
  static std::shared_ptr<const DirTable> build(
      const std::string& hostDir, const DirTable* previous = nullptr,
      PlatformError* error = nullptr);

  // A table of entries that have their own host names as 8.3 names, not
  // listed: the previous table of a directory where they were handed out
  // before it was ever listed.
  static std::shared_ptr<const DirTable> ofOwnNames(
      const std::vector<std::string>& hosts);

  // Every entry with its 8.3 name, in host-name order.
  const std::vector<DirEntry>& entries() const {
    if (!whole_.load(std::memory_order_acquire)) makeWholeNow();
    return entries_;
  }
  size_t size() const { return numEntries_; }
  // One level's entry: the exact host name first, then a host name equal
  // without regard to case as the host ignores it (the first in order),
  // then an 8.3 name. Safe from any thread.
  const DirEntry* find(std::string_view level) const;
  // The entry of exactly this host name.
  const DirEntry* findHost(std::string_view name) const;

  // True while the directory, looking as `now` says, still holds what the
  // table does: it looks as it did when listed, and was listed more than
  // one tick of its file system's clock after its last change (a change
  // within one tick leaves its times as they were).
  bool stillHolds(const DirStamp& now) const;

 private:
  // Until a listing or a search needs every entry, the table keeps them as
  // listed, neither sorted nor named, and answers a lookup from the entries
  // of the level's head (dos_name.h), sorted and named apart: their names
  // are those of the whole table. A run asks a busy directory such as /tmp
  // about one of its hundreds of entries. An entry found so is a copy of the
  // one entries() holds: the two share their host name's place in the store.
  struct Kin {
    std::vector<DirEntry> entries;  // in host-name order, named
  };
  // Kin of more entries than this make the table whole instead.
  static constexpr size_t kMostKin = 128;
  // Where lookups of names of this head are answered from, always the same
  // for one head: its kin, or nullptr once the table is whole (made so now
  // when the kin would be too many).
  const Kin* kinFor(char head) const;
  static const DirEntry* findInKin(const Kin& kin, std::string_view level,
                                   bool hostOnly);
  void makeWholeNow() const;
  // Sorts and names every entry; under naming_.
  void makeWhole(const DirTable* previous) const;

  mutable HostListing listed_;             // as listed, until whole
  mutable std::vector<DirEntry> entries_;  // once whole
  // The host names, each ended by a NUL, in the listing's stores.
  mutable std::vector<std::vector<char>> names_;
  size_t numEntries_ = 0;
  mutable std::mutex naming_;
  mutable std::atomic<bool> whole_{false};
  mutable std::atomic<bool> anyKin_{false};
  mutable const Kin* kinOfHead_[256] = {};  // under naming_
  mutable std::vector<std::unique_ptr<Kin>> kins_;
  mutable std::vector<char> heads_;  // of the entries as listed
  // Made at the first lookup that needs them, once, whichever thread asks:
  // a flag read with acquire says an index is whole; the lock is taken only
  // until then.
  template <typename Build>
  void buildOnce(std::atomic<bool>* ready, Build build) const;
  // True while lookups are still answered by reading the entries in order.
  bool scanNext() const;
  const DirEntry* scan(std::string_view name, NameIndex::Key key) const;
  const DirEntry* look(std::string_view level) const;
  // The last few levels found (or not): a run asks a big directory such as
  // /tmp about the same alias at every resolve of a path through it, which
  // would otherwise read the entries again or, past a few lookups, make its
  // indexes.
  struct Found {
    std::string level;
    const DirEntry* entry = nullptr;
  };
  static constexpr size_t kFoundKept = 4;
  mutable std::mutex finding_;
  mutable Found found_[kFoundKept];
  mutable size_t numFound_ = 0;
  mutable std::atomic<uint32_t> numLookUps_{0};
  mutable std::mutex building_;
  mutable std::atomic<bool> byHostReady_{false};
  mutable std::atomic<bool> byFoldedHostReady_{false};
  mutable std::atomic<bool> byDosReady_{false};
  mutable NameIndex byHost_;
  mutable NameIndex byFoldedHost_;
  mutable NameIndex byDos_;
  // Where the host ignores case beyond ASCII: the entries by the host's own
  // folding of their names.
  mutable std::unordered_map<std::string, uint32_t> byHostCase_;
  DirStamp stamp_;
  int64_t listedNs_ = 0;  // wall clock when listing began
};

class DirCache {
 public:
  // The table of a host directory, listed again only when the directory has
  // changed since. nullptr (*error set) when it cannot be read.
  std::shared_ptr<const DirTable> get(const std::string& hostDir,
                                      PlatformError* error);
  // The table last listed for a host directory, whether or not the
  // directory has changed since (*holds says, from a look at it now);
  // nullptr when there is none.
  std::shared_ptr<const DirTable> cached(const std::string& hostDir,
                                         bool* holds) const;
  // Lists a directory again at its next use, as after a change by this
  // process.
  void forget(const std::string& hostDir);
  // Notes that an entry of a directory not yet listed was handed out under
  // its own host name, which it then keeps at the first listing, as names
  // handed out from a listing do.
  void handOut(const std::string& hostDir, std::string_view host);
  // Whether host was handed out so in hostDir, not listed since; *twin
  // whether another name equal to it without regard to case was.
  bool handedOut(const std::string& hostDir, std::string_view host,
                 bool* twin) const;
  // Lists a directory on a helper thread, for a get() soon (a run lists the
  // next directory it searches while it searches this one); get() waits
  // for that listing, then looks at the directory as for any table kept.
  // Nothing happens without helpers, or when the table kept still holds.
  void listAhead(const std::string& hostDir);
  // The listing ahead of hostDir once it is done; nullptr until then
  // (*pending true), or when it failed or none was started (false). Waits
  // for nothing, and leaves it for get() to take.
  std::shared_ptr<const DirTable> listedAhead(const std::string& hostDir,
                                              bool* pending) const;

 private:
  struct Slot {
    std::shared_ptr<const DirTable> table;
    bool stale = false;
  };
  struct Listed {  // a listing ahead's result, written by its helper
    std::shared_ptr<const DirTable> table;
    PlatformError error = PlatformError::kNone;
    // Set (release) once the two above are written, by the helper.
    std::atomic<bool> done{false};
  };
  struct Ahead {
    std::string key;
    std::string hostDir;
    std::shared_ptr<ReadAhead::Beside> task;
    std::shared_ptr<Listed> listed;
    size_t numHandedOut;  // the names handed out it keeps
  };
  // Keeps the listing ahead of key, if any, once it is done.
  void takeAhead(const std::string& key);
  // Keeps a table listed; tookHandedOut when it was given the names handed
  // out, which it holds from then on.
  void keep(const std::string& key, std::shared_ptr<const DirTable> table,
            bool tookHandedOut);
  size_t numHandedOut(const std::string& key) const;

  std::unordered_map<std::string, Slot> tables_;  // by dirCacheKey
  // By dirCacheKey, for directories not listed yet.
  std::unordered_map<std::string, std::vector<std::string>> handedOut_;
  std::vector<Ahead> ahead_;  // a few at most
};

#endif  // QUAVRIX_PLATFORM_DISK_DIR_TABLE_H_
