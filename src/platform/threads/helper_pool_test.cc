#include "platform/threads/helper_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Each part once, whether the helpers start in time or the caller does them
// all, and every one done when the call returns.
TEST(HelperPool, RunsEachPartOnceAndReturnsWhenAllAreDone) {
  for (unsigned numParts : {0u, 1u, 7u, 300u}) {
    for (unsigned numHelpers : {0u, 1u, 5u}) {
      SCOPED_TRACE(::testing::Message()
                   << numParts << " parts, " << numHelpers << " helpers");
      std::vector<std::atomic<int>> runs(numParts);
      runInParts(numParts, numHelpers,
                 [&](unsigned part) { runs[part].fetch_add(1); });
      for (unsigned part = 0; part < numParts; ++part) {
        EXPECT_EQ(runs[part].load(), 1) << "part " << part;
      }
    }
  }
}

}  // namespace
