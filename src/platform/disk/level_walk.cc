/*
 * Resolves the levels into a local list, looking each one up in the directory that list names so
 * far. The caller's outputs are set only once the whole walk succeeds, so a failure leaves them as
 * they were.
 */
#include "platform/disk/level_walk.h"

#include <utility>

PlatformError walkLevels(const DosPath& path, HostLevels start, bool mayCreate,
                         const LookupLevel& lookup, HostLevels* levels,
                         bool* exists, bool* isDir) {
  HostLevels out = std::move(start);
  // These stand when path has no levels: the result is then start itself, an existing directory.
  bool lastExists = true;
  bool lastDir = true;
  for (size_t i = 0; i < path.levels.size(); ++i) {
    const std::string& level = path.levels[i];
    const bool last = i + 1 == path.levels.size();
    // Reset at each level, so a path ending in "." or ".." reports an existing directory.
    lastExists = lastDir = true;
    if (level == ".") continue;
    if (level == "..") {
      // As on DOS, the root has no parent.
      if (out.empty()) return PlatformError::kNotFound;
      out.pop_back();
      continue;
    }
    LevelLookup entry = lookup(out, level);
    if (entry.error != PlatformError::kNone) return entry.error;
    if (entry.found) {
      if (!last && !entry.isDir) return PlatformError::kNotDirectory;
      out.push_back(std::move(entry.host));
      lastDir = entry.isDir;
    } else if (last && mayCreate) {
      out.push_back(level);
      lastExists = lastDir = false;
    } else {
      return PlatformError::kNotFound;
    }
  }
  *levels = std::move(out);
  if (exists != nullptr) *exists = lastExists;
  if (isDir != nullptr) *isDir = lastDir;
  return PlatformError::kNone;
}
