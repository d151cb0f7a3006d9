#include "mpeg/song_length.h"

#include <gtest/gtest.h>

#include "mpeg/rates.h"

namespace {

TEST(SongSeconds, SizeOverBitRate) {
  struct Case {
    int32_t size;
    int bitRate;
    int32_t seconds;
  } cases[] = {
      {4000000, 128, 250},         // 4 min 10 sec
      {3000000, kBadRate, 24000},  // counted as 1 kbit/s: 400 min
      {3000000, kFreeRate, 0},
      {0, 128, 0},
      {INT32_MAX, kBadRate, 17179869},  // beyond 16 bits, not cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(songSeconds(c.size, c.bitRate), c.seconds);
  }
}

}  // namespace
