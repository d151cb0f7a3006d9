// A directory that changed since its table was made, asked about one name
// by looking up a few host names instead of listing it again: a busy
// directory (such as /tmp) on the way to the one a run works in would
// otherwise be listed, and all its 8.3 names made, at every path through it.
//
// Every answer is the one a listing made now (with the old table as its
// previous one, so that names handed out stay) would give; where a few
// lookups cannot prove that, the answer is "unknown" and the caller lists.
// Why lookups can prove it: an 8.3 name is either its entry's own host name
// or holds a '~' (an alias, which an entry keeps while no host name claims
// it), and on a host that tells case apart the only host names that can
// claim a name are its spellings in other cases, few enough to look up.
#ifndef QUAVRIX_PLATFORM_DISK_DIR_RECHECK_H_
#define QUAVRIX_PLATFORM_DISK_DIR_RECHECK_H_

#include <functional>
#include <string>
#include <string_view>

#include "platform/disk/dir_table.h"

enum class HostLook {
  kThere,    // an entry has exactly that name
  kMissing,  // none has
  kUnsure,   // the host would not say
};
// Looks one host name up in the directory; with kThere, *isDir tells
// whether it is a directory or a link to one.
using LookUpHost = std::function<HostLook(std::string_view name, bool* isDir)>;

// Whether entry, one of table's that is in the directory now (as a
// directory when isDirNow), keeps its 8.3 name in a listing made now.
// False when it does not, or only a listing can tell.
bool keepsDosName(const DirTable& table, const DirEntry& entry, bool isDirNow,
                  const LookUpHost& lookUp);

enum class Recheck {
  kFound,    // *host and *isDir say what it names
  kAbsent,   // it names nothing
  kUnknown,  // only a listing can tell
};

// What a DOS level names in the directory now.
Recheck recheckLevel(const DirTable& table, std::string_view level,
                     const LookUpHost& lookUp, std::string* host, bool* isDir);

// Whether a directory never listed yet would give its entry `host` (one
// that is there now, a directory when isDir) its own host name as 8.3 name
// at a first listing: it is an 8.3 name of its kind, and no spelling of it
// in other cases sorts before it to take the name first. False when it
// would not, or only a listing can tell.
bool keepsOwnNameAtFirstListing(std::string_view host, bool isDir,
                                const LookUpHost& lookUp);

#endif  // QUAVRIX_PLATFORM_DISK_DIR_RECHECK_H_
