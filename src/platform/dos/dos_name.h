// 8.3 names for the host's long names: which names already are valid 8.3
// names, the order in which a directory lists its entries, and the alias
// table of one directory. Pure functions, no file-system access.
#ifndef QUAVRIX_PLATFORM_DOS_DOS_NAME_H_
#define QUAVRIX_PLATFORM_DOS_DOS_NAME_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A byte that may stand in an 8.3 name: letters, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~. Blanks and bytes above 0x7F may not.
bool isLegalDosChar(unsigned char c);

// 1 to 8 legal characters, optionally '.' and 1 to 3 legal characters.
bool isValidDosName(std::string_view name);

// ASCII letters upper-cased, every other byte as it is.
std::string foldDosName(std::string_view name);

// The same for eight bytes at once (any byte order), or lowered instead.
uint64_t upperAsciiWord(uint64_t word);
uint64_t lowerAsciiWord(uint64_t word);

// Host-name order: ASCII letters folded to lower case, then byte order;
// names equal when folded fall back to plain byte order, so the order is
// total and does not depend on how the host lists them.
bool hostNameLess(std::string_view a, std::string_view b);

// The longest 8.3 name, "NAME1234.EXT".
constexpr size_t kMaxDosName = 12;

// An 8.3 name (or any name of at most kMaxDosName bytes) in a fixed buffer,
// zeros after it: no allocation, and its 16 bytes compare and hash whole.
struct DosName {
  char text[15] = {};
  uint8_t size = 0;

  // False (and left empty) when the name is longer than kMaxDosName.
  bool assign(std::string_view name);
  std::string_view view() const { return {text, size}; }
  bool empty() const { return size == 0; }
  friend bool operator==(const DosName&, const DosName&) = default;
};
static_assert(sizeof(DosName) == 16);

// Names are views: the strings stay with the caller for the call.
struct HostEntry {
  std::string_view name;
  bool isDir = false;
  // The 8.3 name the entry had before its directory changed, if known.
  std::string_view previous;
};

// The 8.3 name of every entry of one directory, entries given in
// hostNameLess order; result[i] belongs to entries[i]. A valid 8.3 name is
// kept as it is unless an earlier entry already has it (case ignored); every
// other name gets BASIS~N.EXT in upper case, N the smallest number free in
// the directory. A directory's name is at most 8 characters.
// An entry keeps its previous name while that is still free and no other
// entry's host name, so that a path once handed out stays good while the
// program runs, though names appear beside it.
std::vector<DosName> makeDosNames(const std::vector<HostEntry>& entries);

// The first character, upper case, of every 8.3 name an entry of this host
// name can be given (its own, its aliases) and of any other entry's name its
// host name can stand in the way of; for an 8.3 name, its own first
// character folded. Entries whose host and previous names have no head in
// common never meet in makeDosNames: over a set of entries that holds every
// entry sharing a head with one of its members, it gives each member the
// name it gets among all, in a directory of fewer than kMostNamedApart
// entries (where no alias tail reaches the basis's first character).
char dosNameHead(std::string_view name);
constexpr size_t kMostNamedApart = 200000;

#endif  // QUAVRIX_PLATFORM_DOS_DOS_NAME_H_
