// The subdirectory screen and the search-mode menu.
#ifndef QUAVRIX_SCOPE_SEARCH_MODE_H_
#define QUAVRIX_SCOPE_SEARCH_MODE_H_

#include <cstdint>

#include "catalogue/catalogue_file.h"
#include "scope/subdir_table.h"

// Shows the base directory's subdirectories and returns the search mode
// typed: 1 to 4 as chosen, 0 for 5 or a reply without a number, any other
// number as typed. With no subdirectories the menu is shown only when the
// listing says the base directory was listed (else 0 is returned at once);
// when it found more subdirectories than the table holds, a line after the
// names says so. The rest of the typed line is left pending for the next
// read.
int16_t getSubInfo(int16_t numSubs, const char* baseDir,
                   const char (*subsDir)[kSubNameSize],
                   const SubsListing& listing = SubsListing{});

#endif  // QUAVRIX_SCOPE_SEARCH_MODE_H_
