#include "platform/disk/dir_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/disk/dir_lister.h"
#include "platform/dos/dos_name.h"

namespace {

// A change within one tick of the file system's clock leaves the
// directory's times as they were. Times without a fraction of a second come
// from a coarse clock (FAT counts in two seconds); others from a clock that
// ticks at least every 16 ms (Linux's at most 10 ms, Windows' 15.6 ms).
constexpr int64_t kCoarseTickNs = 2'000'000'000;
constexpr int64_t kFineTickNs = 50'000'000;

int64_t tickOf(const DirStamp& stamp) {
  constexpr int64_t kSecond = 1'000'000'000;
  return stamp.modifiedNs % kSecond == 0 && stamp.changedNs % kSecond == 0
             ? kCoarseTickNs
             : kFineTickNs;
}

// Tables kept at most; past that all are dropped, and with them the memory
// of names handed out. A run visits a base, its subdirectories and the way
// down to them.
constexpr size_t kMaxTables = 1024;

constexpr uint32_t kNoEntry = UINT32_MAX;

// Lookups a table answers by reading its entries in order before it makes
// its indexes: most tables are asked about a level or two on the way to
// another directory, and the indexes of a large one (/tmp) cost more than
// a few such reads.
constexpr uint32_t kScansBeforeIndex = 8;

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

// Eight bytes as a big-endian number, ASCII capitals lowered.
uint64_t loweredWord(const unsigned char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) {
    word = __builtin_bswap64(word);
  }
  return lowerAsciiWord(word);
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

}  // namespace

void HostListing::reserve(size_t bytes) {
  if (stores_.empty()) stores_.emplace_back();
  stores_.back().reserve(bytes);
  entries_.reserve(bytes / 32);
}

void HostListing::add(std::string_view name, bool isDir, bool isFile,
                      bool isLink, bool hidden) {
  if (stores_.empty()) stores_.emplace_back();
  std::vector<char>& names = stores_.back();
  const auto offset = static_cast<uint32_t>(names.size());
  names.insert(names.end(), name.data(), name.data() + name.size());
  names.push_back('\0');
  unsigned char head[16] = {};
  std::memcpy(head, name.data(), std::min(name.size(), sizeof head));
  entries_.push_back({loweredWord(head), loweredWord(head + 8), offset,
                      static_cast<uint16_t>(name.size()),
                      static_cast<uint8_t>(stores_.size() - 1), isDir, isFile,
                      isLink, hidden});
}

void HostListing::append(std::vector<HostListing>* parts) {
  size_t numEntries = entries_.size();
  for (const HostListing& part : *parts) numEntries += part.entries_.size();
  // Into the first part's entries where this listing has none: they were
  // given room for the rest, so each other part is copied and let go in
  // turn, without a copy of them all beside the parts.
  if (entries_.empty() && stores_.empty() && !parts->empty() &&
      (*parts)[0].entries_.capacity() >= numEntries) {
    entries_.swap((*parts)[0].entries_);
    for (std::vector<char>& names : (*parts)[0].stores_) {
      stores_.push_back(std::move(names));
    }
    (*parts)[0] = HostListing();
  }
  entries_.reserve(numEntries);
  for (HostListing& part : *parts) {
    const auto first = static_cast<uint8_t>(stores_.size());
    for (std::vector<char>& names : part.stores_) {
      stores_.push_back(std::move(names));
    }
    for (Listed listed : part.entries_) {
      listed.store = static_cast<uint8_t>(listed.store + first);
      entries_.push_back(listed);
    }
    part = HostListing();
  }
}

bool HostListing::less(const Listed& a, const Listed& b) const {
  constexpr size_t kKeyBytes = 16;
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  return hostNameLessFrom(nameOf(a), nameOf(b), kKeyBytes);
}

// The entries in hostNameLess order, sorted where they lie.
void HostListing::sortByHostName() {
  std::sort(entries_.begin(), entries_.end(),
            [this](const Listed& a, const Listed& b) { return less(a, b); });
}

std::shared_ptr<const DirTable> DirTable::build(const std::string& hostDir,
                                                const DirTable* previous,
                                                PlatformError* error) {
  auto table = std::make_shared<DirTable>();
  table->listedNs_ = wallClockNs();
  const PlatformError listError =
      listHostDir(hostDir, &table->listed_, &table->stamp_);
  if (listError != PlatformError::kNone) {
    if (error != nullptr) *error = listError;
    return nullptr;
  }
  table->numEntries_ = table->listed_.entries_.size();
  // Names handed out from the previous table stay: they are carried as the
  // table is made whole. Where the host folds case beyond ASCII, a name's
  // head says nothing of which names it equals.
  if (previous != nullptr || kHostFoldsAllCase) {
    std::lock_guard<std::mutex> hold(table->naming_);
    table->makeWhole(previous);
  }
  return table;
}

void DirTable::makeWhole(const DirTable* previous) const {
  listed_.sortByHostName();
  // The names stay where the listing put them (the kin point there too):
  // the table takes their stores.
  names_ = std::move(listed_.stores_);
  std::vector<HostEntry> hosts;
  hosts.reserve(listed_.entries_.size());
  entries_.reserve(listed_.entries_.size());
  for (const HostListing::Listed& listed : listed_.entries_) {
    DirEntry entry;
    entry.hostName = names_[listed.store].data() + listed.offset;
    entry.hostSize = listed.size;
    entry.isDir = listed.isDir;
    entry.isFile = listed.isFile;
    entry.isLink = listed.isLink;
    entry.hidden = listed.hidden;
    entries_.push_back(entry);
    hosts.push_back({entry.host(), listed.isDir, {}});
  }
  std::vector<HostListing::Listed>().swap(listed_.entries_);
  if (previous != nullptr) {
    for (HostEntry& host : hosts) {
      if (const DirEntry* old = previous->findHost(host.name)) {
        host.previous = old->dos();
      }
    }
  }
  std::vector<DosName> dosNames = makeDosNames(hosts);
  for (size_t i = 0; i < dosNames.size(); ++i) {
    entries_[i].dosName = dosNames[i];
  }
  whole_.store(true, std::memory_order_release);
}

void DirTable::makeWholeNow() const {
  std::lock_guard<std::mutex> hold(naming_);
  if (!whole_.load(std::memory_order_relaxed)) makeWhole(nullptr);
}

const DirTable::Kin* DirTable::kinFor(char head) const {
  if (whole_.load(std::memory_order_acquire) &&
      !anyKin_.load(std::memory_order_acquire)) {
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(naming_);
  const auto at = static_cast<unsigned char>(head);
  if (kinOfHead_[at] != nullptr) return kinOfHead_[at];
  if (whole_.load(std::memory_order_relaxed)) return nullptr;
  const std::vector<HostListing::Listed>& listed = listed_.entries_;
  if (listed.size() >= kMostNamedApart) {
    makeWhole(nullptr);
    return nullptr;
  }
  if (heads_.empty()) {
    heads_.resize(listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
      heads_[i] = dosNameHead(listed_.nameOf(listed[i]));
    }
  }
  // As listed, an entry has no earlier name: its head alone says which
  // names it can meet, and its kin are the entries of that head.
  std::vector<uint32_t> members;
  for (uint32_t i = 0; i < listed.size(); ++i) {
    if (heads_[i] == head) members.push_back(i);
  }
  if (members.size() > kMostKin) {
    makeWhole(nullptr);
    return nullptr;
  }
  std::sort(members.begin(), members.end(), [&](uint32_t a, uint32_t b) {
    return listed_.less(listed[a], listed[b]);
  });
  auto kin = std::make_unique<Kin>();
  std::vector<HostEntry> hosts;
  for (uint32_t i : members) {
    DirEntry entry;
    entry.hostName = listed_.nameAt(listed[i]);
    entry.hostSize = listed[i].size;
    entry.isDir = listed[i].isDir;
    entry.isFile = listed[i].isFile;
    entry.isLink = listed[i].isLink;
    entry.hidden = listed[i].hidden;
    kin->entries.push_back(entry);
    hosts.push_back({kin->entries.back().host(), entry.isDir, {}});
  }
  const std::vector<DosName> dosNames = makeDosNames(hosts);
  for (size_t i = 0; i < dosNames.size(); ++i) {
    kin->entries[i].dosName = dosNames[i];
  }
  kinOfHead_[at] = kin.get();
  kins_.push_back(std::move(kin));
  anyKin_.store(true, std::memory_order_release);
  return kinOfHead_[at];
}

const DirEntry* DirTable::findInKin(const Kin& kin, std::string_view level,
                                    bool hostOnly) {
  // The first in order of each kind, as the whole table finds it.
  for (const DirEntry& entry : kin.entries) {
    if (entry.host() == level) return &entry;
  }
  if (hostOnly) return nullptr;
  for (const DirEntry& entry : kin.entries) {
    if (sameName(entry.host(), level, true)) return &entry;
  }
  for (const DirEntry& entry : kin.entries) {
    if (sameName(entry.dos(), level, true)) return &entry;
  }
  return nullptr;
}

std::shared_ptr<const DirTable> DirTable::ofOwnNames(
    const std::vector<std::string>& hosts) {
  auto table = std::make_shared<DirTable>();
  std::vector<char>& names = table->names_.emplace_back();
  for (const std::string& host : hosts) {
    names.insert(names.end(), host.begin(), host.end());
    names.push_back('\0');
  }
  const char* name = names.data();
  for (const std::string& host : hosts) {
    DirEntry entry;
    entry.hostName = name;
    entry.hostSize = static_cast<uint32_t>(host.size());
    entry.dosName.assign(host);
    table->entries_.push_back(entry);
    name += host.size() + 1;
  }
  table->numEntries_ = table->entries_.size();
  table->whole_.store(true, std::memory_order_relaxed);
  return table;
}

template <typename Build>
void DirTable::buildOnce(std::atomic<bool>* ready, Build build) const {
  if (ready->load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(building_);
  if (ready->load(std::memory_order_relaxed)) return;
  build();
  ready->store(true, std::memory_order_release);
}

bool DirTable::scanNext() const {
  if (numLookUps_.load(std::memory_order_relaxed) >= kScansBeforeIndex) {
    return false;
  }
  return numLookUps_.fetch_add(1, std::memory_order_relaxed) <
         kScansBeforeIndex;
}

const DirEntry* DirTable::scan(std::string_view name,
                               NameIndex::Key key) const {
  const bool folded = key != NameIndex::Key::kHost;
  for (const DirEntry& entry : entries_) {
    if (sameName(keyOf(entry, key), name, folded)) return &entry;
  }
  return nullptr;
}

const DirEntry* DirTable::findHost(std::string_view name) const {
  if (const Kin* kin = kinFor(dosNameHead(name))) {
    return findInKin(*kin, name, true);
  }
  if (scanNext()) return scan(name, NameIndex::Key::kHost);
  buildOnce(&byHostReady_,
            [this] { byHost_.build(entries_, NameIndex::Key::kHost); });
  return byHost_.find(entries_, name);
}

const DirEntry* DirTable::find(std::string_view level) const {
  {
    std::lock_guard<std::mutex> hold(finding_);
    for (size_t i = 0; i < std::min(numFound_, kFoundKept); ++i) {
      if (found_[i].level == level) return found_[i].entry;
    }
  }
  const DirEntry* entry = look(level);
  std::lock_guard<std::mutex> hold(finding_);
  Found& kept = found_[numFound_++ % kFoundKept];
  kept.level.assign(level);
  kept.entry = entry;
  return entry;
}

const DirEntry* DirTable::look(std::string_view level) const {
  // Every entry the level can name, by any of its names, has its head.
  if (const Kin* kin = kinFor(dosNameHead(level))) {
    return findInKin(*kin, level, false);
  }
  // The first in order of each kind, as the indexes find it.
  if (!kHostFoldsAllCase && scanNext()) {
    for (NameIndex::Key key :
         {NameIndex::Key::kHost, NameIndex::Key::kFoldedHost,
          NameIndex::Key::kFoldedDos}) {
      if (const DirEntry* entry = scan(level, key)) return entry;
    }
    return nullptr;
  }
  if (const DirEntry* entry = findHost(level)) return entry;
  // Most tables are only walked through, so the other indexes are made at
  // the first lookup that needs them.
  if (kHostFoldsAllCase) {
    buildOnce(&byFoldedHostReady_, [this] {
      for (size_t i = 0; i < entries_.size(); ++i) {
        byHostCase_.emplace(foldHostCase(entries_[i].host()),
                            static_cast<uint32_t>(i));
      }
    });
    auto it = byHostCase_.find(foldHostCase(level));
    if (it != byHostCase_.end()) return &entries_[it->second];
  } else {
    buildOnce(&byFoldedHostReady_, [this] {
      byFoldedHost_.build(entries_, NameIndex::Key::kFoldedHost);
    });
    if (const DirEntry* entry = byFoldedHost_.find(entries_, level)) {
      return entry;
    }
  }
  buildOnce(&byDosReady_,
            [this] { byDos_.build(entries_, NameIndex::Key::kFoldedDos); });
  return byDos_.find(entries_, level);
}

bool DirTable::stillHolds(const DirStamp& now) const {
  return now == stamp_ &&
         listedNs_ >
             std::max(stamp_.modifiedNs, stamp_.changedNs) + tickOf(stamp_);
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

std::shared_ptr<const DirTable> DirCache::get(const std::string& hostDir,
                                              PlatformError* error) {
  std::string folded;
  if (kHostFoldsAllCase) folded = dirCacheKey(hostDir);
  const std::string& key = kHostFoldsAllCase ? folded : hostDir;
  if (!ahead_.empty()) takeAhead(key);
  auto it = tables_.find(key);
  const DirTable* previous = nullptr;
  std::shared_ptr<const DirTable> handedOut;
  if (it != tables_.end()) {
    DirStamp now;
    if (!it->second.stale && stampHostDir(hostDir, &now) &&
        it->second.table->stillHolds(now)) {
      return it->second.table;
    }
    previous = it->second.table.get();
  } else if (auto given = handedOut_.find(key); given != handedOut_.end()) {
    handedOut = DirTable::ofOwnNames(given->second);
    previous = handedOut.get();
  }
  std::shared_ptr<const DirTable> table =
      DirTable::build(hostDir, previous, error);
  if (table == nullptr) {
    tables_.erase(key);
    return nullptr;
  }
  keep(key, table, handedOut != nullptr);
  return table;
}

void DirCache::handOut(const std::string& hostDir, std::string_view host) {
  std::vector<std::string>& hosts =
      handedOut_[kHostFoldsAllCase ? dirCacheKey(hostDir) : hostDir];
  if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) {
    hosts.emplace_back(host);
  }
}

bool DirCache::handedOut(const std::string& hostDir, std::string_view host,
                         bool* twin) const {
  *twin = false;
  auto given =
      handedOut_.find(kHostFoldsAllCase ? dirCacheKey(hostDir) : hostDir);
  if (given == handedOut_.end()) return false;
  bool same = false;
  for (const std::string& name : given->second) {
    if (name == host) {
      same = true;
    } else if (sameName(name, host, true)) {
      *twin = true;
    }
  }
  return same;
}

std::shared_ptr<const DirTable> DirCache::cached(const std::string& hostDir,
                                                 bool* holds) const {
  *holds = false;
  auto it = tables_.find(kHostFoldsAllCase ? dirCacheKey(hostDir) : hostDir);
  if (it == tables_.end()) return nullptr;
  DirStamp now;
  *holds = !it->second.stale && stampHostDir(hostDir, &now) &&
           it->second.table->stillHolds(now);
  return it->second.table;
}

void DirCache::keep(const std::string& key,
                    std::shared_ptr<const DirTable> table, bool tookHandedOut) {
  // The table holds the names handed out from now on.
  if (tookHandedOut) handedOut_.erase(key);
  auto it = tables_.find(key);
  if (it == tables_.end() && tables_.size() >= kMaxTables) {
    tables_.clear();
    handedOut_.clear();
  }
  tables_[key] = Slot{std::move(table), false};
}

size_t DirCache::numHandedOut(const std::string& key) const {
  auto given = handedOut_.find(key);
  return given == handedOut_.end() ? 0 : given->second.size();
}

void DirCache::takeAhead(const std::string& key) {
  for (auto a = ahead_.begin(); a != ahead_.end(); ++a) {
    if (a->key != key) continue;
    a->task->finish();
    // A listing that failed is made again by get(), which says why; so is
    // one that has not the names handed out since it began.
    if (a->listed->table && numHandedOut(key) == a->numHandedOut) {
      keep(key, std::move(a->listed->table), a->numHandedOut > 0);
    }
    ahead_.erase(a);
    return;
  }
}

void DirCache::listAhead(const std::string& hostDir) {
  // Listings ahead not taken up (a run given up) are let go.
  constexpr size_t kMostAhead = 4;
  std::string key = kHostFoldsAllCase ? dirCacheKey(hostDir) : hostDir;
  for (const Ahead& a : ahead_) {
    if (a.key == key) return;
  }
  if (ahead_.size() >= kMostAhead) ahead_.erase(ahead_.begin());
  std::shared_ptr<const DirTable> previous;
  size_t numGiven = 0;
  auto it = tables_.find(key);
  if (it != tables_.end()) {
    DirStamp now;
    if (!it->second.stale && stampHostDir(hostDir, &now) &&
        it->second.table->stillHolds(now)) {
      return;
    }
    previous = it->second.table;
  } else if (auto given = handedOut_.find(key); given != handedOut_.end()) {
    previous = DirTable::ofOwnNames(given->second);
    numGiven = given->second.size();
  }
  auto listed = std::make_shared<Listed>();
  std::shared_ptr<ReadAhead::Beside> task =
      ReadAhead::beside([hostDir, previous, listed] {
        listed->table =
            DirTable::build(hostDir, previous.get(), &listed->error);
        // Named here, off the search's thread, which will search it.
        if (listed->table) listed->table->entries();
        listed->done.store(true, std::memory_order_release);
      });
  if (task) {
    ahead_.push_back(
        {std::move(key), hostDir, std::move(task), listed, numGiven});
  }
}

std::shared_ptr<const DirTable> DirCache::listedAhead(
    const std::string& hostDir, bool* pending) const {
  *pending = false;
  const std::string key = kHostFoldsAllCase ? dirCacheKey(hostDir) : hostDir;
  for (const Ahead& a : ahead_) {
    if (a.key != key) continue;
    *pending = !a.listed->done.load(std::memory_order_acquire);
    return *pending ? nullptr : a.listed->table;
  }
  return nullptr;
}

void DirCache::forget(const std::string& hostDir) {
  const std::string key = kHostFoldsAllCase ? dirCacheKey(hostDir) : hostDir;
  // A listing ahead may have read the directory before the change.
  for (auto a = ahead_.begin(); a != ahead_.end(); ++a) {
    if (a->key == key) {
      ahead_.erase(a);
      break;
    }
  }
  auto it = tables_.find(key);
  if (it != tables_.end()) it->second.stale = true;
}
