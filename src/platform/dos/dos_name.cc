#include "platform/dos/dos_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dos/name_table.h"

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

bool fitsAsIs(const HostEntry& entry) {
  return isValidDosName(entry.name) &&
         (!entry.isDir || entry.name.size() <= kDirNameSize);
}

// The longest 8.3 name: a longer host name can equal no 8.3 name, alias or
// earlier name, so it takes no part in their checks.
static_assert(kMaxDosName == kBaseSize + 1 + kExtSize);

// The bytes of a word below 0x80 whose low seven bits lie in first..last,
// found all at once: 0x20 in each such byte.
uint64_t caseBits(uint64_t word, char first, char last) {
  constexpr uint64_t kEach = 0x0101010101010101ull;
  uint64_t low7 = word & (0x7F * kEach);
  uint64_t fromFirst = low7 + (0x80 - first) * kEach;
  uint64_t pastLast = low7 + (0x80 - last - 1) * kEach;
  return (fromFirst & ~pastLast & ~word & (0x80 * kEach)) >> 2;
}

// The name folded as foldDosName folds it.
DosName foldedOf(const DosName& name) {
  NameWords words = wordsOf(name);
  words.low = upperAsciiWord(words.low);
  words.high = upperAsciiWord(words.high);
  DosName folded = name;
  std::memcpy(folded.text, &words, sizeof folded.text);
  return folded;
}

// The alias's ingredients: a basis of up to 8 and an extension of up to 3
// mapped characters.
// Bytes past the sizes are zeros, so that copies can be of fixed size.
struct AliasParts {
  char basis[kBaseSize] = {};
  size_t basisSize = 0;
  char ext[kExtSize] = {};
  size_t extSize = 0;
};

// What each byte becomes in an alias: itself upper-cased when legal, else
// '_'; blanks and dots, which an alias drops, become 0.
constexpr auto kAliasChar = [] {
  std::array<char, 256> mapped{};
  for (int c = 0; c < 256; ++c) {
    const bool legal =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= '0' && c <= '9') ||
        std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
            std::string_view::npos;
    mapped[c] = c == ' ' || c == '.'   ? '\0'
                : !legal               ? '_'
                : c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                       : static_cast<char>(c);
  }
  return mapped;
}();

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
    const char c = kAliasChar[static_cast<unsigned char>(name[i])];
    if (c != '\0') parts.basis[parts.basisSize++] = c;
  }
  if (parts.basisSize == 0) parts.basis[parts.basisSize++] = '_';
  for (size_t i = baseEnd + 1; i < name.size() && parts.extSize < kExtSize;
       ++i) {
    // Past the last dot, only blanks are dropped.
    const char c = kAliasChar[static_cast<unsigned char>(name[i])];
    if (c != '\0') parts.ext[parts.extSize++] = c;
  }
  return parts;
}

DosName aliasFor(const AliasParts& parts, long n, bool isDir) {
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
  char alias[2 * kMaxDosName] = {};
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
  // Zeros follow the alias in its buffer: a fixed-size copy.
  DosName name;
  std::memcpy(name.text, alias, sizeof name.text);
  name.size = static_cast<uint8_t>(size);
  return name;
}

// The next tail worth trying per alias basis.
struct TailSlot {
  DosName key;
  long next = 1;
};

// The key of an alias basis in the table of next tails: its first 6
// characters, the extension, and whether it names a directory.
DosName tailKeyOf(const AliasParts& parts, bool isDir) {
  DosName key;
  // Fixed-size copies: the parts are zeros past their sizes.
  size_t n = std::min(parts.basisSize, kBaseSize - 2);
  std::memcpy(key.text, parts.basis, kBaseSize - 2);
  key.text[n++] = '.';
  std::memcpy(key.text + n, parts.ext, kExtSize);
  n += parts.extSize;
  if (isDir) key.text[n++] = '/';
  key.size = static_cast<uint8_t>(n);
  return key;
}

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

bool DosName::assign(std::string_view name) {
  *this = DosName();
  if (name.size() > kMaxDosName) return false;
  std::memcpy(text, name.data(), name.size());
  size = static_cast<uint8_t>(name.size());
  return true;
}

bool isValidDosName(std::string_view name) {
  if (name.empty() || name.size() > kMaxDosName) return false;
  // One pass: every byte legal but for at most one dot.
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '.' && dot == std::string_view::npos) {
      dot = i;
    } else if (!isLegalDosChar(c)) {
      return false;
    }
  }
  if (dot == std::string_view::npos) return name.size() <= kBaseSize;
  return dot >= 1 && dot <= kBaseSize && name.size() - dot - 1 >= 1 &&
         name.size() - dot - 1 <= kExtSize;
}

uint64_t upperAsciiWord(uint64_t word) {
  return word & ~caseBits(word, 'a', 'z');
}

uint64_t lowerAsciiWord(uint64_t word) {
  return word | caseBits(word, 'A', 'Z');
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

namespace {

// Names handed out before keep their owners: each entry's previous 8.3
// name, unless it is the host name of another entry. `folded` holds each
// host name that could be an 8.3 name, folded (numShort of them).
void keepPreviousNames(const std::vector<HostEntry>& entries,
                       const std::vector<DosName>& folded, size_t numShort,
                       NameSet* taken, std::vector<DosName>* names) {
  // The host names are looked up only for names handed out before, which a
  // directory read for the first time has none of.
  const bool anyPrevious =
      std::any_of(entries.begin(), entries.end(),
                  [](const HostEntry& e) { return !e.previous.empty(); });
  if (!anyPrevious) return;
  NameSet hostNames(numShort);
  for (const DosName& name : folded) {
    if (!name.empty()) hostNames.insert(name);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view previous = entries[i].previous;
    DosName given;
    if (previous.empty() ||
        (entries[i].isDir && previous.size() > kDirNameSize) ||
        !given.assign(previous)) {
      continue;
    }
    const DosName key = foldedOf(given);
    if ((key == folded[i] || !hostNames.contains(key)) && taken->insert(key)) {
      (*names)[i] = given;
    }
  }
}

// After them valid names, so that no alias can take the name of a file that
// already has it; the first of a set of case twins keeps it. Nor may an
// alias look like another entry's host name, or a lookup by that name
// would become ambiguous: those are taken too.
void keepValidNames(const std::vector<HostEntry>& entries,
                    std::vector<DosName>* folded, NameSet* taken,
                    std::vector<DosName>* names) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if ((*names)[i].empty() && fitsAsIs(entries[i]) &&
        taken->insert((*folded)[i])) {
      (*names)[i].assign(entries[i].name);
      (*folded)[i] = DosName();  // taken already
    }
  }
  for (const DosName& name : *folded) {
    if (!name.empty()) taken->insert(name);
  }
}

// An alias for every entry still without a name: its basis and the first
// tail ("~1", "~2", ...) not taken.
void giveAliases(const std::vector<HostEntry>& entries, NameSet* taken,
                 std::vector<DosName>* names) {
  // The next tail worth trying per basis, so that a run of similar names
  // costs one probe each rather than a rescan from ~1. Sized at once for a
  // basis an entry: grown from a few dozen, its copies and their fresh
  // pages were a fifth of a large directory's first naming.
  const size_t numUnnamed = static_cast<size_t>(
      std::count_if(names->begin(), names->end(),
                    [](const DosName& name) { return name.empty(); }));
  NameTable<TailSlot> nextTail(numUnnamed);
  for (size_t i = 0; i < entries.size(); ++i) {
    DosName& name = (*names)[i];
    if (!name.empty()) continue;
    AliasParts parts = splitForAlias(entries[i].name);
    bool added = false;
    long& n = nextTail.at(tailKeyOf(parts, entries[i].isDir), &added).next;
    // An alias is upper case already: it is its own key.
    name = aliasFor(parts, n, entries[i].isDir);
    while (!taken->insert(name) && n < kMaxTail) {
      name = aliasFor(parts, ++n, entries[i].isDir);
    }
    ++n;
  }
}

}  // namespace

// Every alias begins with its basis's first character while its tail has
// seven characters or fewer, and no tail passes ~999999 unless a directory
// holds a quarter of a million names: each tail tried is either given or
// taken by one of at most three names per entry. A valid name, a folded
// host name that could equal any 8.3 name and a previous name all begin
// with a legal character, which is its basis's first.
char dosNameHead(std::string_view name) {
  static_assert(4 * kMostNamedApart + 1 <= 999999);
  // The basis's first character, as splitForAlias finds it: the first byte
  // that is neither a blank nor a dot always lies in the basis, and maps to
  // a character.
  const size_t start = name.find_first_not_of(". ");
  return start == std::string_view::npos
             ? '_'
             : kAliasChar[static_cast<unsigned char>(name[start])];
}

std::vector<DosName> makeDosNames(const std::vector<HostEntry>& entries) {
  // Only names that could be 8.3 names are folded and kept: the others stay
  // empty here.
  std::vector<DosName> names(entries.size());
  std::vector<DosName> folded(entries.size());
  size_t numShort = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (folded[i].assign(entries[i].name)) {
      folded[i] = foldedOf(folded[i]);
      ++numShort;
    }
  }
  // Sized to what it will hold, as a directory of long names has few short
  // ones: each entry's name and, at most, its host name.
  NameSet taken(entries.size());
  keepPreviousNames(entries, folded, numShort, &taken, &names);
  keepValidNames(entries, &folded, &taken, &names);
  giveAliases(entries, &taken, &names);
  return names;
}
