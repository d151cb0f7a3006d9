// The paging arithmetic of the list and the detail screens: which page is on
// screen and how many records it holds, where the next, previous, first and
// last pages are, and where a page begins in the file. Between keys the
// catalogue's read position stands just past the page on screen, at
// first + 1,580 * offset + 158 * limit.
#ifndef QUAVRIX_BROWSE_PAGER_H_
#define QUAVRIX_BROWSE_PAGER_H_

#include <cstdint>

#include "catalogue/record.h"

// Page `offset` (from 0) with `limit` records on it, 0 to kPageRecords.
struct PagePlace {
  int16_t offset;
  int16_t limit;
};

// Page `offset` with as many of numEntries records as it holds.
PagePlace pageAt(int16_t offset, int16_t numEntries);
// True when no record follows the page on screen.
bool isLastPage(PagePlace place, int16_t numEntries);
// The page after this one; this one again when it is the last.
PagePlace nextPage(PagePlace place, int16_t numEntries);
// The full page before this one; the first page stays where it is.
PagePlace previousPage(PagePlace place);
// The page that holds the last record; the first page when there is none.
PagePlace lastPage(int16_t numEntries);

// Where page `offset` begins, the records beginning at `first`.
int32_t pageStart(int32_t first, int16_t offset);
// How far back from just past page `place` the page before it begins.
int32_t backToPreviousPage(PagePlace place);

// The slot on a page of `limit` records (at least 1) that a typed record
// number chooses: its place on any page, counted from 1 and taken modulo
// the page size; below 1 the first slot, beyond a short page its last.
int16_t slotOfNumber(int16_t number, int16_t limit);

#endif  // QUAVRIX_BROWSE_PAGER_H_
