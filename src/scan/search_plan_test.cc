/*
 * Runs searchPlan over a table of modes, subdirectory counts and picks, and compares the base flag
 * and the filled part of dirs with what each row expects.
 */
#include "scan/search_plan.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SearchPlan, EachModeSearchesItsDirectoriesInOrder) {
  struct Case {
    int16_t mode;
    int16_t numSubs;
    std::vector<int16_t> picks;
    bool base;
    std::vector<int16_t> dirs;
  };
  const Case cases[] = {
      {0, 3, {1, 0}, false, {}},
      {1, 3, {2}, true, {1, 2, 3}},
      {2, 3, {2}, true, {}},
      {3, 3, {0}, false, {1, 2, 3}},  // an earlier pick of the base: no matter
      {4, 3, {3, 0, 1}, true, {3, 1}},
      {4, 3, {2}, false, {2}},
      {4, 3, {}, false, {}},
      {4, 2, {5, -1, 2}, false, {2}},  // numbers outside the table: nothing
      {6, 3, {0, 1}, false, {}},
      {-1, 3, {0, 1}, false, {}},
      {1, 0, {}, true, {}},
      {1, 120, {}, true, {}},  // cut to 100: checked below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.numSubs
                                    << " subdirectories");
    const SearchPlan plan =
        searchPlan(c.mode, c.numSubs, static_cast<int16_t>(c.picks.size()),
                   c.picks.data());
    EXPECT_EQ(plan.searchBase, c.base);
    // Only the first numDirs entries belong to the plan; the zeros behind them are left out of the
    // comparison.
    std::vector<int16_t> dirs(plan.dirs, plan.dirs + plan.numDirs);
    // For 120 subdirectories the row's empty dirs is not used: the plan must hold 100 numbers, the
    // last of them 100.
    if (c.numSubs > kMaxSubs) {
      EXPECT_EQ(dirs.size(), static_cast<size_t>(kMaxSubs));
      EXPECT_EQ(dirs.back(), kMaxSubs);
    } else {
      EXPECT_EQ(dirs, c.dirs);
    }
  }
}
