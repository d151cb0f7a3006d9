// The main menu and the farewell screen.
#ifndef QUAVRIX_APP_MENU_H_
#define QUAVRIX_APP_MENU_H_

#include <cstdint>

#include "screen/banner.h"

// Draws the main menu and reads the choice; 5 becomes 0, and a reply without
// a number gives 0. The rest of the typed line is discarded.
int16_t mainMenu();
// Draws the farewell screen.
int exitMessage();

#endif  // QUAVRIX_APP_MENU_H_
