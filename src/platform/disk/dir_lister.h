// What each OS gives the directory table and its cache: its lister, a look
// at a directory's times, its clock, and how it compares names.
#ifndef QUAVRIX_PLATFORM_DISK_DIR_LISTER_H_
#define QUAVRIX_PLATFORM_DISK_DIR_LISTER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/disk/dir_table.h"
#include "platform/disk/error.h"

// Lists every entry of hostDir but "." and ".." into *listing, in the host's
// order, and says in *stamp what the directory looked like. kNone, or why
// it could not be read.
PlatformError listHostDir(const std::string& hostDir, HostListing* listing,
                          DirStamp* stamp);
// What hostDir looks like now; false when it cannot be looked at.
bool stampHostDir(const std::string& hostDir, DirStamp* stamp);
// The wall clock, in nanoseconds since 1970.
int64_t wallClockNs();

// The key a directory's table is cached under: its path as it is where the
// host tells names apart by case, in one case where the host does not, so
// that one directory is never cached twice.
std::string dirCacheKey(const std::string& hostDir);
// True when the host ignores case beyond ASCII letters (Windows); the
// table then finds names by foldHostCase.
extern const bool kHostFoldsAllCase;
// name in the one case the host compares names in.
std::string foldHostCase(std::string_view name);

#endif  // QUAVRIX_PLATFORM_DISK_DIR_LISTER_H_
