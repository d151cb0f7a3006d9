// Page loading: up to ten records from the catalogue's read position into the
// page buffer, with the tag texts cleaned so that screens can print them as
// short terminated strings.
#ifndef QUAVRIX_BROWSE_LOAD_TEN_H_
#define QUAVRIX_BROWSE_LOAD_TEN_H_

#include <cstdint>

#include "catalogue/clean_record.h"
#include "catalogue/record.h"
#include "platform/disk/file.h"

// Reads `limit` (0 to 10) records in one block read from the read position
// into slots 0 to limit - 1 and cleans all those slots. A short read is not
// reported: slots it did not fill keep their records, and the position stays
// just past the last whole record read. Returns 0.
int loadTen(int16_t limit, File* fp, MusicRecord* tenRec);

#endif  // QUAVRIX_BROWSE_LOAD_TEN_H_
