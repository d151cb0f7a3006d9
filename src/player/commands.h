// The player's two commands, as the cataloguer's detail screen gives them.
#ifndef QUAVRIX_PLAYER_COMMANDS_H_
#define QUAVRIX_PLAYER_COMMANDS_H_

// Plays `song`, then every song of the queue in order, taking each out of
// the queue as it starts; returns when the last has ended. Ctrl-C stops the
// song playing and leaves the rest queued. A missing song, no decoder, or no
// sound output (looked for first, or told by the decoder) is told in two
// lines, then a key is awaited. A decoder that fails, or finds no sound
// output, ends the run once told: the songs not played stay queued.
// Returns the exit status.
int playWithQueue(const char* song);

// Appends `song`, made absolute, to the queue and returns at once, saying
// on stdout "Queued "PATH": N songs waiting." A song that is missing, or a
// queue that cannot be written, is told and a key awaited. Returns the exit
// status.
int addToQueue(const char* song);

#endif  // QUAVRIX_PLAYER_COMMANDS_H_
