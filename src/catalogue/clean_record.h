// The clean-up of a record's tag texts before any screen or listing shows
// them: arbitrary bytes become short terminated strings.
#ifndef QUAVRIX_CATALOGUE_CLEAN_RECORD_H_
#define QUAVRIX_CATALOGUE_CLEAN_RECORD_H_

#include "catalogue/record.h"

// A title, artist, album or comment that starts with "UUUU", or whose first
// byte is not 0x30 to 0x7A, becomes its stand-in text; then title, artist
// and album are cut at byte 29, the comment at 28.
void cleanRecord(MusicRecord* record);

#endif  // QUAVRIX_CATALOGUE_CLEAN_RECORD_H_
