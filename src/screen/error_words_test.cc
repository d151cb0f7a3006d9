#include "screen/error_words.h"

#include <gtest/gtest.h>

#include <string>

// Each failure the platform tells apart has words of its own in both
// columns: a failure left out of the table would read as an unknown error.
TEST(ErrorWords, EveryFailureHasItsOwnWordsOnScreenAndOnTheCommandLine) {
  const std::string screenUnknown = describeError(PlatformError::kOther);
  const std::string lineUnknown = commandLineError(PlatformError::kOther);
  EXPECT_EQ(screenUnknown, "the system reported an error");
  EXPECT_EQ(lineUnknown, "input/output error");
  EXPECT_EQ(describeError(PlatformError::kNone), screenUnknown);
  for (int e = static_cast<int>(PlatformError::kNotFound);
       e < static_cast<int>(PlatformError::kOther); ++e) {
    const PlatformError error = static_cast<PlatformError>(e);
    SCOPED_TRACE(e);
    EXPECT_NE(describeError(error), screenUnknown);
    EXPECT_NE(commandLineError(error), lineUnknown);
  }
  EXPECT_STREQ(describeError(PlatformError::kNoSpace), "the disk is full");
  EXPECT_STREQ(commandLineError(PlatformError::kNoSpace),
               "no space left on the device");
}
