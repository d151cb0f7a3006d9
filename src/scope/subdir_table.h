// The subdirectory table: the base directory's immediate subdirectories.
#ifndef QUAVRIX_SCOPE_SUBDIR_TABLE_H_
#define QUAVRIX_SCOPE_SUBDIR_TABLE_H_

#include <cstdint>

#include "catalogue/catalogue_file.h"

// What the listing showed beyond the table: whether the base directory could
// be listed at all, and how many subdirectories it holds that a slot could
// take, those past the table's kMaxSubs included.
struct SubsListing {
  bool listed = false;
  int32_t numFound = 0;
};

// Fills `subsDir` with the 8.3 names of `baseDir`'s subdirectories in listing
// order, at most kMaxSubs, and returns their count. Expects `baseDir` to be
// current and leaves it current. 0 for an empty `baseDir` or one that cannot
// be listed. With `listing`, the rest of the listing is read too, to count
// the subdirectories that did not fit.
int16_t getSubs(const char* baseDir, char (*subsDir)[kSubNameSize],
                SubsListing* listing = nullptr);

#endif  // QUAVRIX_SCOPE_SUBDIR_TABLE_H_
