// The list screen: the working catalogue ten songs to a page, with the
// paging keys and the way into a song's detail screen.
#ifndef QUAVRIX_BROWSE_VIEW_DATA_H_
#define QUAVRIX_BROWSE_VIEW_DATA_H_

#include <cstdint>

#include "catalogue/record.h"

// Browses the catalogue `infoFile` (relative to the current directory) until
// the user presses "m". A header count above 100 returns at once, silently;
// a catalogue that cannot be opened gets a short note and waits for a key.
// Returns 0.
int16_t viewData(const char* infoFile);

// Draws the list screen for page `offset` from the first `limit` slots of
// the page buffer. Returns 0.
int displayData(int16_t offset, int16_t limit, const MusicRecord* tenRec);

#endif  // QUAVRIX_BROWSE_VIEW_DATA_H_
