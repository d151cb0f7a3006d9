// The subdirectory table: the base directory's immediate subdirectories.
#ifndef QUAVRIX_SCOPE_SUBDIR_TABLE_H_
#define QUAVRIX_SCOPE_SUBDIR_TABLE_H_

#include <cstdint>

#include "catalogue/catalogue_file.h"

// Fills `subsDir` with the 8.3 names of `baseDir`'s subdirectories in listing
// order, at most kMaxSubs, and returns their count. Expects `baseDir` to be
// current and leaves it current. 0 for an empty `baseDir` or one that cannot
// be listed.
int16_t getSubs(const char* baseDir, char (*subsDir)[kSubNameSize]);

#endif  // QUAVRIX_SCOPE_SUBDIR_TABLE_H_
