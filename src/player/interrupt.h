// Ctrl-C while a song plays stops the decoder; the player itself lives on to
// return cleanly to the program that started it.
#ifndef QUAVRIX_PLAYER_INTERRUPT_H_
#define QUAVRIX_PLAYER_INTERRUPT_H_

// Catches SIGINT and SIGQUIT for the rest of the run (even when the parent
// left them ignored), without restarting interrupted reads and waits.
void catchInterrupts();
// True once either signal has arrived.
bool wasInterrupted();

#endif  // QUAVRIX_PLAYER_INTERRUPT_H_
