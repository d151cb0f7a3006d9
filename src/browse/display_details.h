// The detail screen of one song, with stepping across pages and the hand-off
// to the Winamp player.
#ifndef QUAVRIX_BROWSE_DISPLAY_DETAILS_H_
#define QUAVRIX_BROWSE_DISPLAY_DETAILS_H_

#include <cstddef>
#include <cstdint>

#include "catalogue/dir_list.h"
#include "catalogue/record.h"
#include "catalogue/song_path.h"
#include "platform/disk/file.h"
#include "platform/launch/launcher.h"

// Shows the song in slot i (0 to *limit - 1) of the page buffer `oneRec`,
// numbered listIndex, until the user presses "x". "n" and "p" step through
// the catalogue, loading the next or previous page into the buffer and
// updating *limit and *offset, and keep the read position just past the
// page's last record. Returns 'x'.
char displayDetails(File* fp, int16_t listIndex, int16_t i, int16_t* limit,
                    int16_t* offset, int16_t* numEntries, MusicRecord* oneRec,
                    const DirList* subDir);

#endif  // QUAVRIX_BROWSE_DISPLAY_DETAILS_H_
