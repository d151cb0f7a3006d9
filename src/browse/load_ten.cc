#include "browse/load_ten.h"

int loadTen(int16_t limit, File* fp, MusicRecord* tenRec) {
  if (limit < 0) limit = 0;
  if (limit > kPageRecords) limit = kPageRecords;
  uint8_t page[kPageSize];
  size_t got = limit > 0 ? fp->read(page, kRecordSize * limit) : 0;
  size_t whole = got / kRecordSize;
  for (size_t k = 0; k < whole; ++k) {
    decodeRecord(page + kRecordSize * k, &tenRec[k]);
  }
  // A damaged catalogue can end in part of a record: step back over it so
  // that the position stays on a record boundary for the paging keys.
  if (got % kRecordSize != 0) {
    fp->seek(-static_cast<int32_t>(got % kRecordSize), Whence::kCur);
  }
  for (int16_t k = 0; k < limit; ++k) cleanRecord(&tenRec[k]);
  return 0;
}
