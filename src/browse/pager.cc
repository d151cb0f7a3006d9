/*
 * Works out which records a page holds and where they lie in the catalogue, by arithmetic alone.
 * Offsets count pages from 0, and a limit is the number of records on the page. Stepping beyond
 * either end gives back the same place.
 */
#include "browse/pager.h"

PagePlace pageAt(int16_t offset, int16_t numEntries) {
  const int32_t left = numEntries - int32_t{kPageRecords} * offset;
  const int32_t limit =
      left < kPageRecords ? (left < 0 ? 0 : left) : int32_t{kPageRecords};
  return {offset, static_cast<int16_t>(limit)};
}

bool isLastPage(PagePlace place, int16_t numEntries) {
  return int32_t{kPageRecords} * place.offset + place.limit >= numEntries;
}

PagePlace nextPage(PagePlace place, int16_t numEntries) {
  if (isLastPage(place, numEntries)) return place;
  return pageAt(static_cast<int16_t>(place.offset + 1), numEntries);
}

PagePlace previousPage(PagePlace place) {
  if (place.offset == 0) return place;
  return {static_cast<int16_t>(place.offset - 1), kPageRecords};
}

PagePlace lastPage(int16_t numEntries) {
  PagePlace place{static_cast<int16_t>(numEntries / kPageRecords),
                  static_cast<int16_t>(numEntries % kPageRecords)};
  // 20 entries give page 2 with no records, which becomes page 1 with 10; an empty catalogue stays
  // at page 0 with none.
  if (place.limit == 0 && place.offset > 0) {
    --place.offset;
    place.limit = kPageRecords;
  }
  return place;
}

int32_t pageStart(int32_t first, int16_t offset) {
  return first + static_cast<int32_t>(kPageSize) * offset;
}

// Holds only when the read position is just past the page's last record: after a page of 3, 158 *
// 3 + 1580 = 2054 bytes.
int32_t backToPreviousPage(PagePlace place) {
  return static_cast<int32_t>(kRecordSize * place.limit + kPageSize);
}

int16_t slotOfNumber(int16_t number, int16_t limit) {
  int16_t slot = static_cast<int16_t>(number < 1 ? 0 : number - 1);
  // Number 5 on page 21-30 gives slot 4, which is song 25.
  if (slot >= kPageRecords) slot = slot % kPageRecords;
  if (slot >= limit) slot = static_cast<int16_t>(limit - 1);
  return slot;
}
