/*
 * Runs the paging functions over rows of plain values and compares pages as "offset/limit" text,
 * so a failed check prints both pages in a readable form.
 */
#include "browse/pager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string shown(PagePlace p) {
  return std::to_string(p.offset) + "/" + std::to_string(p.limit);
}

}  // namespace

TEST(Pager, MovesBetweenPagesOfAnyCatalogue) {
  struct Case {
    int16_t numEntries;
    PagePlace from;
    const char* next;
    const char* previous;
    const char* last;
    bool isLast;
  };
  // 25 records make two full pages and a last one of 5, 2/5; 30 fill page 2 exactly, so no empty
  // page follows. The last row has the largest int16_t count: 3276 * 10 + 7 = 32767.
  const Case cases[] = {
      {0, {0, 0}, "0/0", "0/0", "0/0", true},
      {7, {0, 7}, "0/7", "0/7", "0/7", true},
      {10, {0, 10}, "0/10", "0/10", "0/10", true},
      {25, {0, 10}, "1/10", "0/10", "2/5", false},
      {25, {1, 10}, "2/5", "0/10", "2/5", false},
      {25, {2, 5}, "2/5", "1/10", "2/5", true},
      {30, {2, 10}, "2/10", "1/10", "2/10", true},
      {32767, {3275, 10}, "3276/7", "3274/10", "3276/7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.numEntries) + " from " + shown(c.from));
    EXPECT_EQ(shown(nextPage(c.from, c.numEntries)), c.next);
    EXPECT_EQ(shown(previousPage(c.from)), c.previous);
    EXPECT_EQ(shown(lastPage(c.numEntries)), c.last);
    EXPECT_EQ(isLastPage(c.from, c.numEntries), c.isLast);
    EXPECT_EQ(shown(pageAt(0, c.numEntries)),
              shown(PagePlace{0, static_cast<int16_t>(
                                     c.numEntries < 10 ? c.numEntries : 10)}));
  }
}

TEST(Pager, PositionsInTheFile) {
  EXPECT_EQ(pageStart(19, 0), 19);
  EXPECT_EQ(pageStart(19, 3), 19 + 3 * 1580);
  EXPECT_EQ(pageStart(19, 3276), 19 + 3276 * 1580);  // past 16 bits
  // The way back crosses the page itself and the full one before it: 10 * 158 + 1580 = 3160.
  EXPECT_EQ(backToPreviousPage({2, 10}), 3160);      // from a full page
  EXPECT_EQ(backToPreviousPage({2, 3}), 1580 + 3 * 158);
}

TEST(Pager, TypedNumberChoosesASlot) {
  struct Case {
    int16_t number, limit, slot;
  };
  // 25 gives (25 - 1) % 10 = 4. On a page of 5, 29 gives 8, beyond the page, so its last slot, 4,
  // is taken.
  const Case cases[] = {
      {1, 10, 0},  {10, 10, 9}, {25, 10, 4}, {5, 10, 4},     {0, 10, 0},
      {-3, 10, 0}, {29, 5, 4},  {21, 5, 0},  {32767, 10, 6}, {3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " of " + std::to_string(c.limit));
    EXPECT_EQ(slotOfNumber(c.number, c.limit), c.slot);
  }
}
