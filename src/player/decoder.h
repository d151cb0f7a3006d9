// The program that turns a song into sound: the first of a few common
// command-line decoders found on PATH.
#ifndef QUAVRIX_PLAYER_DECODER_H_
#define QUAVRIX_PLAYER_DECODER_H_

#include <string>
#include <vector>

struct Decoder {
  std::string name;  // "mpg123", "ffplay", "mpv" or "cvlc"
  std::string path;  // where it was found
};

// Looks for mpg123, then ffplay, mpv and cvlc, each in every directory of
// `pathList` (a colon-separated PATH; empty entries are skipped), and takes
// the first executable regular file. False when there is none.
bool findDecoder(const char* pathList, Decoder* decoder);

// The argument vector that plays one song (an absolute path, or one that
// starts with "./") to its end with no window. The song never reads as an
// option, and cvlc gets an absolute one as a file:// URI so that "://" in a
// name means nothing. mpg123 gets its keys (q, space...) when the player runs
// on a terminal, and only outputs that fail fast without a sound device.
std::vector<std::string> decoderArgs(const Decoder& decoder,
                                     const std::string& song, bool onTerminal);

// What the decoder writes on its error output, whatever its exit status,
// when it found no sound output it could open: its last words once every
// output was tried. Null for a decoder that says it elsewhere (mpv).
const char* noSoundOutputWords(const Decoder& decoder);

#endif  // QUAVRIX_PLAYER_DECODER_H_
