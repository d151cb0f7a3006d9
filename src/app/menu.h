// The banner that begins every screen, the main menu and the farewell.
#ifndef QUAVRIX_APP_MENU_H_
#define QUAVRIX_APP_MENU_H_

#include <cstdint>

// Clears the screen and prints the three-line banner and an empty line.
int printHeader();
// Draws the main menu and reads the choice; 5 becomes 0, and a reply without
// a number gives 0. The rest of the typed line is discarded.
int16_t mainMenu();
// Draws the farewell screen.
int exitMessage();

#endif  // QUAVRIX_APP_MENU_H_
