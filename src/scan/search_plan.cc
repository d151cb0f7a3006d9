/*
 * Turns a search mode and the user's picks into a base-directory flag and a list of subdirectory
 * numbers, both counts being clamped before a loop uses them.
 */
#include "scan/search_plan.h"

namespace {

int16_t clampCount(int16_t n) {
  return n < 0 ? 0 : (n > kMaxSubs ? static_cast<int16_t>(kMaxSubs) : n);
}

}  // namespace

SearchPlan searchPlan(int16_t searchBit, int16_t numSubs, int16_t numSelect,
                      const int16_t* mySelect) {
  numSubs = clampCount(numSubs);
  numSelect = clampCount(numSelect);
  SearchPlan plan;
  switch (searchBit) {
    case 1:
    case 2:
    case 3:
      plan.searchBase = searchBit != 3;
      if (searchBit != 2) {
        for (int16_t k = 1; k <= numSubs; ++k) plan.dirs[plan.numDirs++] = k;
      }
      break;
    case 4:
      for (int i = 0; i < numSelect; ++i) {
        const int16_t k = mySelect[i];
        if (k == 0) plan.searchBase = true;
        // A number picked twice is listed twice; with numSelect clamped, dirs cannot overflow.
        if (k >= 1 && k <= numSubs) plan.dirs[plan.numDirs++] = k;
      }
      break;
    default:
      break;
  }
  return plan;
}
