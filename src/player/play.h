// Playing one song: the decoder runs in the foreground, on the player's own
// terminal, and the player waits for it.
#ifndef QUAVRIX_PLAYER_PLAY_H_
#define QUAVRIX_PLAYER_PLAY_H_

#include <string>

#include "player/decoder.h"

enum class PlayEnd {
  kEnded,        // the decoder finished, well or not
  kInterrupted,  // Ctrl-C: the user wants no more songs
  kNotStarted,   // the decoder could not be run
};

// Runs the decoder on `song` with no shell. SIGINT and SIGQUIT take their
// default action in the decoder, whatever the player does with them.
PlayEnd playSong(const Decoder& decoder, const std::string& song);

#endif  // QUAVRIX_PLAYER_PLAY_H_
