// The walk from a DOS path's levels to host names, one directory at a time,
// which every disk does the same way; only how a level is looked up in a
// directory is the disk's own.
#ifndef QUAVRIX_PLATFORM_DISK_LEVEL_WALK_H_
#define QUAVRIX_PLATFORM_DISK_LEVEL_WALK_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/disk/error.h"
#include "platform/dos/dos_path.h"

using HostLevels = std::vector<std::string>;

// What a directory holds under one DOS level.
struct LevelLookup {
  PlatformError error = PlatformError::kNone;  // the directory was unreadable
  bool found = false;
  std::string host;  // the entry's host name, when found
  bool isDir = false;
};

using LookupLevel =
    std::function<LevelLookup(const HostLevels& dir, const std::string& level)>;

// Walks path's levels from start ("." stays, ".." goes up, the root has no
// parent, every level but the last must be a directory). mayCreate lets the
// last level be missing: it is kept as given. kNone with *levels the host
// names, *exists and *isDir those of the last level; otherwise the failure.
PlatformError walkLevels(const DosPath& path, HostLevels start, bool mayCreate,
                         const LookupLevel& lookup, HostLevels* levels,
                         bool* exists, bool* isDir);

#endif  // QUAVRIX_PLATFORM_DISK_LEVEL_WALK_H_
