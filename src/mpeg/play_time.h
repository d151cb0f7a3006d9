// The playing time of an MPEG audio file, worked out from its first frame: a
// Xing/Info header with a frame count or a VBRI header gives the number of
// frames; any other first frame gives a constant bit rate over the audio,
// unless frames spread over the file show that the rate varies, when the
// frames are counted one by one.
#ifndef QUAVRIX_MPEG_PLAY_TIME_H_
#define QUAVRIX_MPEG_PLAY_TIME_H_

#include <cstddef>
#include <cstdint>

#include "platform/disk/file.h"

// How many bytes of the audio's start playingTime wants to see: room for a
// first frame after some stray bytes, and its Xing or VBRI header.
constexpr size_t kPlayTimeHeadSize = 4096;

enum class PlayTimeSource {
  kXing,       // a Xing or Info header's frame count
  kVbri,       // a VBRI header's frame count
  kBitRate,    // the first frame's bit rate over the audio bytes
  kFrameWalk,  // the frames counted one by one (filePlayingTime only)
};

struct PlayTime {
  double seconds = 0;
  PlayTimeSource source = PlayTimeSource::kBitRate;
  // A Xing header (lame's "Info" is for a constant rate) or a VBRI header:
  // the bit rate varies, and the first frame's says nothing of the rest.
  bool vbr = false;
  int64_t audioBytes = 0;  // as given: the file less its tags
};

// The average bit rate in whole kbit/s, rounded: the audio bytes × 8 over
// the playing time. 0 when the time is 0.
int averageKbit(const PlayTime& time);

// `head` holds the first n bytes of the audio, that is of the file after any
// leading ID3v2 tag; audioBytes is the file's size less that tag and any
// trailing ID3v1 tag. The first frame is the first 0xFF in head that begins
// a valid header (no reserved version, layer or sampling rate, no forbidden
// bit rate). False when there is none, or when the time would need the bit
// rate and it is the free format.
bool playingTime(const uint8_t* head, size_t n, int64_t audioBytes,
                 PlayTime* out);

// The playing time of an open MP3 file, read from it: its size, leading
// ID3v2 tags (stepped over as the probe does), a trailing ID3v1 tag and the
// first kPlayTimeHeadSize bytes of the audio. Without a header that counts
// the frames, a few frames spread over the file are looked at; when their
// bit rates differ the frames are walked (mpeg/frame_walk.h), never for a
// constant rate. The position is left anywhere. False when the file cannot
// be read or playingTime finds no answer.
bool filePlayingTime(File* file, PlayTime* out);

#endif  // QUAVRIX_MPEG_PLAY_TIME_H_
