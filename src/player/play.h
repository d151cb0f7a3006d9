// Playing one song: the decoder runs in the foreground, on the player's own
// terminal, and the player waits for it.
#ifndef QUAVRIX_PLAYER_PLAY_H_
#define QUAVRIX_PLAYER_PLAY_H_

#include <string>

#include "player/decoder.h"

enum class PlayEnd {
  kEnded,        // the decoder finished well
  kFailed,       // the decoder ended with an error; *said holds its words
  kNoSound,      // it found no sound output to open, whatever its status
  kInterrupted,  // Ctrl-C, SIGTERM or SIGHUP: the user wants no more songs
  kNotStarted,   // the decoder could not be run
};

// How long a decoder gets to end after each signal of the escalation.
constexpr int kGraceMs = 500;

// Runs the decoder on `song` with no shell. SIGINT and SIGQUIT take their
// default action in the decoder, whatever the player does with them. A
// Ctrl-C (or SIGTERM, SIGHUP) to the player is passed on, then after a short
// grace SIGTERM and, after another, SIGKILL: the decoder always ends. Its
// error output goes to a scratch file, never over the screen; when it
// fails, the last lines of what it said are left in *said. Words there that
// tell of no sound output make it kNoSound, even with exit status 0.
PlayEnd playSong(const Decoder& decoder, const std::string& song,
                 std::string* said);

#endif  // QUAVRIX_PLAYER_PLAY_H_
