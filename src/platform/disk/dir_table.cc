#include "platform/disk/dir_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/dos/dos_name.h"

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

constexpr uint32_t kNoEntry = UINT32_MAX;

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// FNV-1a, over the upper-cased bytes when case is to be ignored.
size_t hashName(std::string_view name, bool folded) {
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(folded ? upper(c) : c);
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h ^ (h >> 29));
}

bool sameName(std::string_view a, std::string_view b, bool folded) {
  if (!folded) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string_view keyOf(const DirEntry& entry, NameIndex::Key key) {
  return key == NameIndex::Key::kFoldedDos ? entry.dos() : entry.host();
}

// One entry as the listing gave it, its name in the listing's store, with
// the first 16 bytes of the name lowered as two numbers that compare as the
// bytes do (names hold no NUL, so the zeros that pad a short name sort it
// first): most comparisons of the sort need nothing else.
struct Listed {
  uint64_t high;
  uint64_t low;
  uint32_t offset;
  uint16_t size;
  bool isDir;
  bool isFile;
  bool isLink;
};

// The names as read, back to back, each ended by a NUL, and their entries.
struct Listing {
  std::vector<char> names;
  std::vector<Listed> entries;

  std::string_view nameOf(const Listed& entry) const {
    return {names.data() + entry.offset, entry.size};
  }
};

// Eight bytes as a big-endian number, ASCII capitals lowered.
uint64_t loweredWord(const unsigned char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) {
    word = __builtin_bswap64(word);
  }
  return lowerAsciiWord(word);
}

// Opens a directory for listing and tells what it is; nullptr (errno set)
// when it cannot be read.
DIR* openListing(const std::string& hostDir, struct stat* st) {
  int fd;
  do {
    fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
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

// Every entry but "." and "..", in the host's order; a link or an entry of
// unknown kind is followed to tell whether it is a directory. Closes the
// listing; false (errno set) when reading it failed.
bool readListing(DIR* dir, Listing* listing) {
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isDir = entry->d_type == DT_DIR;
    bool isLink = entry->d_type == DT_LNK;
    bool isFile = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat own;
      if (fstatat(dirfd(dir), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0) {
        isLink = S_ISLNK(own.st_mode);
        isDir = S_ISDIR(own.st_mode);
      }
    }
    if (isLink) {
      struct stat target;
      isDir = fstatat(dirfd(dir), entry->d_name, &target, 0) == 0 &&
              S_ISDIR(target.st_mode);
    }
    const auto offset = static_cast<uint32_t>(listing->names.size());
    listing->names.insert(listing->names.end(), name.data(),
                          name.data() + name.size() + 1);
    unsigned char head[16] = {};
    std::memcpy(head, name.data(), std::min(name.size(), sizeof head));
    listing->entries.push_back({loweredWord(head), loweredWord(head + 8),
                                offset, static_cast<uint16_t>(name.size()),
                                isDir, isFile, isLink});
  }
  int readError = errno;
  closedir(dir);
  errno = readError;
  return readError == 0;
}

// hostNameLess for names whose first `from` bytes are equal when lowered.
bool hostNameLessFrom(std::string_view a, std::string_view b, size_t from) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = from; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(lower(a[i]));
    unsigned char cb = static_cast<unsigned char>(lower(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// The entries in hostNameLess order, sorted where they lie.
void sortByHostName(Listing* listing) {
  constexpr size_t kKeyBytes = 16;
  std::sort(listing->entries.begin(), listing->entries.end(),
            [listing](const Listed& a, const Listed& b) {
              if (a.high != b.high) return a.high < b.high;
              if (a.low != b.low) return a.low < b.low;
              return hostNameLessFrom(listing->nameOf(a), listing->nameOf(b),
                                      kKeyBytes);
            });
}

}  // namespace

std::shared_ptr<const DirTable> DirTable::build(const std::string& hostDir,
                                                const DirTable* previous) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct stat st;
  DIR* dir = openListing(hostDir, &st);
  if (dir == nullptr) return nullptr;
  auto table = std::make_shared<DirTable>();
  table->dev_ = st.st_dev;
  table->ino_ = st.st_ino;
  table->mtimeNs_ = nanoseconds(st.st_mtim);
  table->ctimeNs_ = nanoseconds(st.st_ctim);
  table->readNs_ = nanoseconds(now);
  table->tickNs_ = tickOf(st.st_mtim, st.st_ctim);

  std::vector<HostEntry> hosts;
  {
    Listing listing;
    // A directory's size is about the bytes of its entries on most file
    // systems: room for the names at once, rather than copies as they grow.
    const auto dirSize = static_cast<size_t>(
        std::clamp<off_t>(st.st_size, 4096, off_t{4} << 20));
    listing.names.reserve(dirSize);
    listing.entries.reserve(dirSize / 32);
    if (!readListing(dir, &listing)) return nullptr;
    sortByHostName(&listing);
    // The names stay where the listing put them: the table takes its store.
    table->names_ = std::move(listing.names);
    const char* names = table->names_.data();
    hosts.reserve(listing.entries.size());
    table->entries_.reserve(listing.entries.size());
    for (const Listed& listed : listing.entries) {
      DirEntry entry;
      entry.hostName = names + listed.offset;
      entry.hostSize = listed.size;
      entry.isDir = listed.isDir;
      entry.isFile = listed.isFile;
      entry.isLink = listed.isLink;
      table->entries_.push_back(entry);
      hosts.push_back({entry.host(), listed.isDir, {}});
    }
  }
  if (previous != nullptr) {
    for (HostEntry& host : hosts) {
      if (const DirEntry* old = previous->findHost(host.name)) {
        host.previous = old->dos();
      }
    }
  }
  std::vector<DosName> dosNames = makeDosNames(hosts);
  for (size_t i = 0; i < dosNames.size(); ++i) {
    table->entries_[i].dosName = dosNames[i];
  }
  return table;
}

const DirEntry* DirTable::findHost(std::string_view name) const {
  if (!byHost_.built()) byHost_.build(entries_, NameIndex::Key::kHost);
  return byHost_.find(entries_, name);
}

const DirEntry* DirTable::find(std::string_view level) const {
  if (const DirEntry* entry = findHost(level)) return entry;
  // Most tables are only walked through, so the other indexes are made at
  // the first lookup that needs them.
  if (!byFoldedHost_.built()) {
    byFoldedHost_.build(entries_, NameIndex::Key::kFoldedHost);
  }
  if (const DirEntry* entry = byFoldedHost_.find(entries_, level)) {
    return entry;
  }
  if (!byDos_.built()) byDos_.build(entries_, NameIndex::Key::kFoldedDos);
  return byDos_.find(entries_, level);
}

void NameIndex::build(const std::vector<DirEntry>& entries, Key key) {
  key_ = key;
  size_t capacity = 8;
  while (capacity < entries.size() * 2) capacity *= 2;
  slots_.assign(capacity, kNoEntry);
  const bool folded = key != Key::kHost;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view name = keyOf(entries[i], key);
    size_t slot = hashName(name, folded) & (capacity - 1);
    bool seen = false;
    while (slots_[slot] != kNoEntry) {
      if (sameName(keyOf(entries[slots_[slot]], key), name, folded)) {
        seen = true;
        break;
      }
      slot = (slot + 1) & (capacity - 1);
    }
    if (!seen) slots_[slot] = static_cast<uint32_t>(i);
  }
}

const DirEntry* NameIndex::find(const std::vector<DirEntry>& entries,
                                std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const bool folded = key_ != Key::kHost;
  size_t mask = slots_.size() - 1;
  for (size_t slot = hashName(name, folded) & mask; slots_[slot] != kNoEntry;
       slot = (slot + 1) & mask) {
    const DirEntry& entry = entries[slots_[slot]];
    if (sameName(keyOf(entry, key_), name, folded)) return &entry;
  }
  return nullptr;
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
