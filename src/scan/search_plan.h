// Which directories a build run searches, in which order, for each mode.
#ifndef QUAVRIX_SCAN_SEARCH_PLAN_H_
#define QUAVRIX_SCAN_SEARCH_PLAN_H_

#include <cstdint>

#include "catalogue/catalogue_file.h"

struct SearchPlan {
  bool searchBase = false;  // the base directory, searched first
  int16_t numDirs = 0;      // then these subdirectory numbers, in order
  int16_t dirs[kMaxSubs] = {};
};

// The one rule: mode 1 the base directory and subdirectories 1 to numSubs,
// 2 the base directory, 3 the subdirectories, 4 the picks of mySelect in the
// order of picking (the base directory first when 0 is among them; numbers
// outside 1 to numSubs name nothing); any other mode nothing at all.
// Counts outside 0 to 100 are taken as the nearest bound.
SearchPlan searchPlan(int16_t searchBit, int16_t numSubs, int16_t numSelect,
                      const int16_t* mySelect);

#endif  // QUAVRIX_SCAN_SEARCH_PLAN_H_
