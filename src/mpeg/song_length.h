// The playing time that the catalogue's record gives: the file's size over
// the bit rate of its first frame.
#ifndef QUAVRIX_MPEG_SONG_LENGTH_H_
#define QUAVRIX_MPEG_SONG_LENGTH_H_

#include <cstdint>

// The playing time in whole seconds: 0 for the free format, a "Bad" rate
// counting as 1 kbit/s. Not cut to 16 bits, so long estimates stay true.
int32_t songSeconds(int32_t sizeBytes, int bitRate);

#endif  // QUAVRIX_MPEG_SONG_LENGTH_H_
