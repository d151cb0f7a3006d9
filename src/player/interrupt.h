// Ctrl-C while a song plays stops the decoder; the player itself lives on to
// return cleanly to the program that started it. SIGTERM and SIGHUP end the
// decoder too, and then the player.
#ifndef QUAVRIX_PLAYER_INTERRUPT_H_
#define QUAVRIX_PLAYER_INTERRUPT_H_

// Catches SIGINT and SIGQUIT (even when the parent left them ignored), and
// SIGTERM and SIGHUP unless they were ignored, for the rest of the run,
// without restarting interrupted reads and waits. Every other signal that
// would end the player runs the exit hooks first (see posix_signals.h).
void catchInterrupts();
// True once SIGINT or SIGQUIT has arrived.
bool wasInterrupted();
// The SIGTERM or SIGHUP that arrived, or 0.
int endingSignal();
// Dies of the ending signal, if one arrived, with its default action.
void dieOfEndingSignal();

#endif  // QUAVRIX_PLAYER_INTERRUPT_H_
