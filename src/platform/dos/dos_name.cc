#include "platform/dos/dos_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

namespace {

constexpr size_t kBaseSize = 8;
constexpr size_t kExtSize = 3;
constexpr size_t kDirNameSize = 8;
// Beyond this the tail alone would fill the basis.
constexpr long kMaxTail = 9999999;

char upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                                : static_cast<char>(c);
}

char lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a')
                                : static_cast<char>(c);
}

bool isLegalPart(std::string_view part, size_t maxSize) {
  if (part.empty() || part.size() > maxSize) return false;
  return std::all_of(part.begin(), part.end(), [](char c) {
    return isLegalDosChar(static_cast<unsigned char>(c));
  });
}

bool fitsAsIs(const HostEntry& entry) {
  return isValidDosName(entry.name) &&
         (!entry.isDir || entry.name.size() <= kDirNameSize);
}

// A hash for the short names of the tables below, a word at a time.
size_t hashShort(std::string_view name) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t word = 0;
  for (; i < name.size(); ++i) {
    word = (word << 8) | static_cast<unsigned char>(name[i]);
  }
  h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

// The longest 8.3 name, "NAME1234.EXT": a longer host name can equal no
// 8.3 name, alias or earlier name, so it takes no part in their checks.
constexpr size_t kMaxDosName = kBaseSize + 1 + kExtSize;

// The alias's ingredients: a basis of up to 8 and an extension of up to 3
// mapped characters.
// Bytes past the sizes are zeros, so that copies can be of fixed size.
struct AliasParts {
  char basis[kBaseSize] = {};
  size_t basisSize = 0;
  char ext[kExtSize] = {};
  size_t extSize = 0;
};

char mapChar(unsigned char c) { return isLegalDosChar(c) ? upper(c) : '_'; }

// Blanks are dropped first, then leading dots; the extension follows the
// last dot that is left, and the basis skips the dots before it.
AliasParts splitForAlias(std::string_view name) {
  AliasParts parts;
  size_t start = name.find_first_not_of(". ");
  if (start == std::string_view::npos) {
    parts.basis[parts.basisSize++] = '_';
    return parts;
  }
  size_t dot = name.rfind('.');
  size_t baseEnd =
      dot != std::string_view::npos && dot > start ? dot : name.size();
  for (size_t i = start; i < baseEnd && parts.basisSize < kBaseSize; ++i) {
    char c = name[i];
    if (c != ' ' && c != '.') {
      parts.basis[parts.basisSize++] = mapChar(static_cast<unsigned char>(c));
    }
  }
  if (parts.basisSize == 0) parts.basis[parts.basisSize++] = '_';
  for (size_t i = baseEnd + 1; i < name.size() && parts.extSize < kExtSize;
       ++i) {
    if (name[i] != ' ') {
      parts.ext[parts.extSize++] = mapChar(static_cast<unsigned char>(name[i]));
    }
  }
  return parts;
}

std::string aliasFor(const AliasParts& parts, long n, bool isDir) {
  char tail[16] = {};
  size_t tailSize = 0;
  tail[tailSize++] = '~';
  char digits[16];
  size_t numDigits = 0;
  do {
    digits[numDigits++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (numDigits > 0) tail[tailSize++] = digits[--numDigits];
  char alias[2 * kMaxDosName];
  size_t size = std::min(parts.basisSize, kBaseSize - tailSize);
  std::memcpy(alias, parts.basis, kBaseSize);
  std::memcpy(alias + size, tail, kBaseSize);
  size += tailSize;
  // A directory drops an extension that would not fit its 8 characters.
  if (parts.extSize > 0 &&
      (!isDir || size + 1 + parts.extSize <= kDirNameSize)) {
    alias[size++] = '.';
    std::memcpy(alias + size, parts.ext, kExtSize);
    size += parts.extSize;
  }
  return std::string(alias, size);
}

// The next tail worth trying per alias basis (its first 6 characters, the
// extension, and whether it names a directory): open addressing over keys
// of at most 11 bytes held in the slots.
class TailTable {
 public:
  // Starts small and grows: a directory of valid 8.3 names needs no alias.
  TailTable() { slots_.resize(1024); }

  long& next(const AliasParts& parts, bool isDir) {
    Slot key;
    size_t n = std::min(parts.basisSize, kBaseSize - 2);
    std::memcpy(key.key, parts.basis, kBaseSize - 2);
    key.key[n++] = '.';
    std::memcpy(key.key + n, parts.ext, kExtSize);
    n += parts.extSize;
    if (isDir) key.key[n++] = '/';
    key.size = static_cast<uint8_t>(n);
    std::string_view view(key.key, n);
    size_t mask = slots_.size() - 1;
    size_t slot = hashShort(view) & mask;
    while (slots_[slot].size != 0) {
      if (std::string_view(slots_[slot].key, slots_[slot].size) == view) {
        return slots_[slot].next;
      }
      slot = (slot + 1) & mask;
    }
    slots_[slot] = key;
    if (++size_ * 2 > slots_.size()) {
      grow();
      return next(parts, isDir);
    }
    return slots_[slot].next;
  }

 private:
  struct Slot {
    char key[kBaseSize - 2 + 1 + kExtSize + 1];
    uint8_t size = 0;  // 0: free
    long next = 1;
  };

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    size_t mask = slots_.size() - 1;
    for (const Slot& entry : old) {
      if (entry.size == 0) continue;
      size_t slot = hashShort(std::string_view(entry.key, entry.size)) & mask;
      while (slots_[slot].size != 0) slot = (slot + 1) & mask;
      slots_[slot] = entry;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// A set of names kept elsewhere: open addressing over views, no allocation
// per name. It grows when half full.
class NameSet {
 public:
  explicit NameSet(size_t expected) {
    size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    slots_.resize(capacity);
  }

  // False when the name is in the set already.
  bool insert(std::string_view name) {
    size_t slot = slotOf(name);
    if (slots_[slot].data() != nullptr) return false;
    slots_[slot] = name;
    if (++size_ * 2 > slots_.size()) grow();
    return true;
  }

  bool contains(std::string_view name) const {
    return slots_[slotOf(name)].data() != nullptr;
  }

 private:
  // The name's slot, or the free slot where it would go.
  size_t slotOf(std::string_view name) const {
    size_t mask = slots_.size() - 1;
    size_t slot = hashShort(name) & mask;
    while (slots_[slot].data() != nullptr && slots_[slot] != name) {
      slot = (slot + 1) & mask;
    }
    return slot;
  }

  void grow() {
    std::vector<std::string_view> old(slots_.size() * 2);
    old.swap(slots_);
    for (std::string_view name : old) {
      if (name.data() != nullptr) slots_[slotOf(name)] = name;
    }
  }

  std::vector<std::string_view> slots_;  // a null view is a free slot
  size_t size_ = 0;
};

}  // namespace

bool isLegalDosChar(unsigned char c) {
  static constexpr auto kLegal = [] {
    std::array<bool, 256> legal{};
    for (int c = 0; c < 256; ++c) {
      legal[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                 (c >= '0' && c <= '9');
    }
    for (char c : std::string_view("!#$%&'()-@^_`{}~")) {
      legal[static_cast<unsigned char>(c)] = true;
    }
    return legal;
  }();
  return kLegal[c];
}

bool isValidDosName(std::string_view name) {
  if (name.size() > kMaxDosName) return false;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return isLegalPart(name, kBaseSize);
  return isLegalPart(name.substr(0, dot), kBaseSize) &&
         isLegalPart(name.substr(dot + 1), kExtSize);
}

std::string foldDosName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = upper(static_cast<unsigned char>(c));
  return folded;
}

bool hostNameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = lower(static_cast<unsigned char>(a[i]));
    unsigned char cb = lower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::string> makeDosNames(const std::vector<HostEntry>& entries) {
  // The sets hold views of strings that stay put until the end: the folded
  // names, the previous names' keys and the names handed out. Only names
  // that could be 8.3 names are folded and kept.
  std::vector<std::string> names(entries.size());
  std::vector<std::string> folded(entries.size());
  NameSet hostNames(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name.size() > kMaxDosName) continue;
    folded[i] = foldDosName(entries[i].name);
    hostNames.insert(folded[i]);
  }
  NameSet taken(entries.size() * 2);

  // Names handed out before keep their owners.
  std::deque<std::string> previousKeys;  // grows without moving its strings
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& previous = entries[i].previous;
    if (previous.empty() ||
        (entries[i].isDir && previous.size() > kDirNameSize)) {
      continue;
    }
    const std::string& key = previousKeys.emplace_back(foldDosName(previous));
    if ((key == folded[i] || !hostNames.contains(key)) && taken.insert(key)) {
      names[i] = previous;
    }
  }
  // Then valid names, so that no alias can take the name of a file that
  // already has it; the first of a set of case twins keeps it.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (names[i].empty() && fitsAsIs(entries[i]) && taken.insert(folded[i])) {
      names[i] = entries[i].name;
    }
  }
  // Nor may an alias look like another entry's host name, or a lookup by
  // that name would become ambiguous.
  for (const std::string& name : folded) {
    if (!name.empty()) taken.insert(name);
  }

  // The next tail worth trying per basis, so that a run of similar names
  // costs one probe each rather than a rescan from ~1.
  TailTable nextTail;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!names[i].empty()) continue;
    AliasParts parts = splitForAlias(entries[i].name);
    long& n = nextTail.next(parts, entries[i].isDir);
    // An alias is upper case already: it is its own key.
    names[i] = aliasFor(parts, n, entries[i].isDir);
    while (!taken.insert(names[i]) && n < kMaxTail) {
      names[i] = aliasFor(parts, ++n, entries[i].isDir);
    }
    ++n;
  }
  return names;
}
