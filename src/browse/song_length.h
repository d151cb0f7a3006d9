// A song's playing time in whole seconds, as the detail screen shows it:
// worked out from the song's file when it can be read, else estimated from
// the catalogue record alone.
#ifndef QUAVRIX_BROWSE_SONG_LENGTH_H_
#define QUAVRIX_BROWSE_SONG_LENGTH_H_

#include <cstdint>

#include "browse/dir_list.h"
#include "catalogue/record.h"

// The estimate from the record: its size in bits over the bit rate of its
// stored header, 0 for the free format, a "Bad" rate counting as 1 kbit/s.
// Not cut to 16 bits, so long estimates stay true.
int32_t songSeconds(int32_t sizeBytes, int bitRate);

// The file's own playing time (mpeg/play_time.h: frame counts of a Xing,
// Info or VBRI header, else its bit rate over the audio bytes), opened by
// the path the player would be handed. The record's estimate (bitRate as
// its header decodes) when the file cannot be opened or read.
int32_t songLength(const DirList& dirs, const MusicRecord& record, int bitRate);

#endif  // QUAVRIX_BROWSE_SONG_LENGTH_H_
