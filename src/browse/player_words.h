// What the detail screen says about a hand-off to the player.
#ifndef QUAVRIX_BROWSE_PLAYER_WORDS_H_
#define QUAVRIX_BROWSE_PLAYER_WORDS_H_

#include <string>

// The line below the key bar after the song at the DOS path `fullPath` was
// queued: its name, and, when the player's reply ends with the number of
// songs waiting ("...: 3 songs waiting."), that number and that the next "z"
// plays them. Begins with its line end.
std::string queuedText(const char* fullPath, const std::string& reply);

// The line below the key bar when the player could not be started, naming
// the program looked for and where when the launcher can tell; ends asking
// for a key.
std::string notStartedText();

#endif  // QUAVRIX_BROWSE_PLAYER_WORDS_H_
