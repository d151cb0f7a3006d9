// The clean-up of a record's tag texts before any screen or listing shows
// them: arbitrary bytes become short terminated strings.
#ifndef QUAVRIX_CATALOGUE_CLEAN_RECORD_H_
#define QUAVRIX_CATALOGUE_CLEAN_RECORD_H_

#include "catalogue/record.h"

// A title, artist, album or comment that starts with "UUUU" becomes its
// stand-in text. In a block that begins with TAG (a real tag, or the one the
// build run makes) so does a text that is empty, only blanks, or begins with
// a control byte; in any other block, which holds the audio bytes of an
// untagged file, a text whose first byte is not 0x30 to 0x7A. Then title,
// artist and album are cut at byte 29, the comment at 28.
void cleanRecord(MusicRecord* record);

#endif  // QUAVRIX_CATALOGUE_CLEAN_RECORD_H_
