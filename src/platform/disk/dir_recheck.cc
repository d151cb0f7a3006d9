#include "platform/disk/dir_recheck.h"

#include <cstdint>
#include <vector>

#include "platform/disk/dir_lister.h"
#include "platform/dos/dos_name.h"

namespace {

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool sameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// An entry keeps an 8.3 name while it is of its kind: a directory's has
// no more than 8 characters.
bool fitsKind(std::string_view dos, bool isDir) {
  constexpr size_t kDirNameSize = 8;
  return !isDir || dos.size() <= kDirNameSize;
}

// Lookups worth making instead of a listing, which reads every entry and
// names them all: a lookup of a missing name costs about what a few
// entries of a listing do.
size_t mostLookUps(const DirTable& table) { return 8 + table.size() / 4; }

// True when no host name spells name in other cases (nor name itself, with
// withSelf; only those that sort before it, with onlyBefore); false when
// one does or may, or there are more spellings than `most`.
bool noOtherSpelling(std::string_view name, bool withSelf, size_t most,
                     const LookUpHost& lookUp, bool onlyBefore = false) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    if (isAsciiLetter(name[i])) letters.push_back(i);
  }
  if (letters.size() >= 20 || (size_t{1} << letters.size()) > most) {
    return false;
  }
  std::string spelling;
  for (uint32_t flips = withSelf ? 0 : 1; flips < (1u << letters.size());
       ++flips) {
    spelling.assign(name);
    for (size_t j = 0; j < letters.size(); ++j) {
      if ((flips >> j & 1) != 0) spelling[letters[j]] ^= 0x20;
    }
    // Names equal without regard to case sort in byte order.
    if (onlyBefore && !(spelling < name)) continue;
    bool isDir = false;
    if (lookUp(spelling, &isDir) != HostLook::kMissing) return false;
  }
  return true;
}

}  // namespace

bool keepsDosName(const DirTable& table, const DirEntry& entry, bool isDirNow,
                  const LookUpHost& lookUp) {
  // Where the host ignores case beyond ASCII, spellings are no proof.
  if (kHostFoldsAllCase || !fitsKind(entry.dos(), isDirNow)) return false;
  // Its own host name: no other entry held it, and none can take it now.
  if (entry.dos() == entry.host()) return true;
  // An alias, kept while it is the first entry to hold it and no host name
  // claims it. The entry is told by its name's place in the table's store:
  // a table may hand out copies of an entry (dir_table.h).
  const DirEntry* holder = table.find(entry.dos());
  return holder != nullptr && holder->hostName == entry.hostName &&
         noOtherSpelling(entry.dos(), true, mostLookUps(table), lookUp);
}

Recheck recheckLevel(const DirTable& table, std::string_view level,
                     const LookUpHost& lookUp, std::string* host, bool* isDir) {
  if (kHostFoldsAllCase ||
      !noOtherSpelling(level, true, mostLookUps(table), lookUp)) {
    return Recheck::kUnknown;
  }
  // No host name spells it in any case, so only an alias can be it.
  if (level.find('~') == std::string_view::npos) return Recheck::kAbsent;
  // The entry that held it as an alias, if it still does: a new entry may
  // have it otherwise.
  const DirEntry* entry = table.find(level);
  if (entry == nullptr || sameFolded(entry->host(), level)) {
    return Recheck::kUnknown;
  }
  bool entryIsDir = false;
  if (lookUp(entry->host(), &entryIsDir) != HostLook::kThere ||
      !fitsKind(entry->dos(), entryIsDir)) {
    return Recheck::kUnknown;
  }
  *host = entry->host();
  *isDir = entryIsDir;
  return Recheck::kFound;
}

bool keepsOwnNameAtFirstListing(std::string_view host, bool isDir,
                                const LookUpHost& lookUp) {
  // Looked up without a table to size them by: as many as a small
  // directory's listing costs.
  constexpr size_t kMostLookUps = 16;
  return !kHostFoldsAllCase && isValidDosName(host) && fitsKind(host, isDir) &&
         noOtherSpelling(host, false, kMostLookUps, lookUp, true);
}
