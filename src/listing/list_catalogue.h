// Listing a whole catalogue for other programs: a spreadsheet (tsv), a script
// (json) or a player (m3u).
#ifndef QUAVRIX_LISTING_LIST_CATALOGUE_H_
#define QUAVRIX_LISTING_LIST_CATALOGUE_H_

#include "catalogue/catalogue_file.h"
#include "listing/formats.h"
#include "platform/disk/file.h"
#include "platform/stream/output.h"

// Writes every whole record of the catalogue `file`, whose header has been
// read into `header`, in catalogue order and in `format`, on `out`: at most
// kMaxRecords, as the screens count and the build run writes them, with a
// line on `err` when the file holds more. M3U
// paths are where the catalogued songs are now (see catalogue/song_file.h),
// through the installed Disk; a song that no file of its directory holds is
// left out with a line on `err`. Stops at the first failed write or read;
// returns false when a write on `out` failed (out says why). A failed read
// ends the listing early, and file->lastError() tells it.
bool listCatalogue(File* file, const CatalogueHeader& header, ListFormat format,
                   Output* out, Output* err);

#endif  // QUAVRIX_LISTING_LIST_CATALOGUE_H_
