// What the player has to tell the user, and the key that acknowledges it.
#ifndef QUAVRIX_PLAYER_NOTICE_H_
#define QUAVRIX_PLAYER_NOTICE_H_

#include <string>

// Writes one line on stderr through the cataloguer's terminal filter: every
// control byte (tab, line end, C1 included) shows as a stand-in, so no file
// name can send the terminal a command or forge a line.
void tellUser(const std::string& line);
// The same on stdout, for what was done rather than what went wrong.
void tellResult(const std::string& line);
// Waits for one key. On a terminal: one press, without echo or ENTER, keys
// typed earlier dropped, the settings restored afterwards. Otherwise one
// byte or the end of input. Ctrl-C ends the wait too.
void waitForKey();

#endif  // QUAVRIX_PLAYER_NOTICE_H_
