#include "platform/dos/name_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DosName nameOf(const std::string& text) {
  DosName name;
  name.assign(text);
  return name;
}

struct Counted {
  DosName key;
  int count = 0;
};

// Far past its first size the table still finds every name with what was
// kept in its slot, and no name it was not given.
TEST(NameTable, KeepsEverySlotAcrossGrowth) {
  NameTable<Counted> table(1);
  constexpr int kNumNames = 5000;
  for (int round = 1; round <= 2; ++round) {
    for (int i = 0; i < kNumNames; ++i) {
      bool added = false;
      Counted& slot =
          table.at(nameOf("N" + std::to_string(i) + ".MP3"), &added);
      EXPECT_EQ(added, round == 1) << i;
      ++slot.count;
    }
  }
  for (int i = 0; i < kNumNames; ++i) {
    bool added = true;
    EXPECT_EQ(table.at(nameOf("N" + std::to_string(i) + ".MP3"), &added).count,
              2)
        << i;
    EXPECT_FALSE(added);
  }
  EXPECT_FALSE(table.contains(nameOf("N5000.MP3")));
  EXPECT_FALSE(table.contains(nameOf("N1.MP")));
}

TEST(NameSet, InsertSaysWhetherTheNameIsNew) {
  NameSet set(0);
  EXPECT_TRUE(set.insert(nameOf("A.MP3")));
  EXPECT_FALSE(set.insert(nameOf("A.MP3")));
  // Names differ by their bytes: folding is the caller's.
  EXPECT_TRUE(set.insert(nameOf("a.MP3")));
  EXPECT_TRUE(set.contains(nameOf("a.MP3")));
  EXPECT_FALSE(set.contains(nameOf("B.MP3")));
}

}  // namespace
