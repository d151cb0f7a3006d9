// A song's playing time in whole seconds: the estimate that the catalogue's
// record gives (the file's size over the bit rate of its first frame), and
// the time read from the song's file itself.
#ifndef QUAVRIX_MPEG_SONG_LENGTH_H_
#define QUAVRIX_MPEG_SONG_LENGTH_H_

#include <cstdint>

// The playing time in whole seconds: 0 for the free format and for a size
// below 0 (a damaged record), a "Bad" rate counting as 1 kbit/s. Not cut to 16
// bits, so long estimates stay true.
int32_t songSeconds(int32_t sizeBytes, int bitRate);

struct SongTiming {
  int32_t seconds = 0;
  // The file has a Xing or VBRI header for a varying rate; averageKbit is
  // then its audio's average, in whole kbit/s.
  bool vbr = false;
  int averageKbit = 0;
};

// The playing time of the song file at dosPath, as filePlayingTime reads it
// (mpeg/play_time.h: the frame count of a Xing, Info or VBRI header, the
// frames counted when their rates differ, else the bit rate over the audio
// bytes), cut toward zero. The record's estimate, songSeconds(sizeBytes,
// bitRate), and no VBR, when the file cannot be opened or read.
SongTiming songTiming(const char* dosPath, int32_t sizeBytes, int bitRate);

#endif  // QUAVRIX_MPEG_SONG_LENGTH_H_
