// The program's spine: the run state, the main menu loop and its dispatch.
#ifndef QUAVRIX_APP_MENU_LOOP_H_
#define QUAVRIX_APP_MENU_LOOP_H_

#include <string>

// Runs the whole program over the installed platform services and returns
// its exit status (0 after the farewell screen).
int runQuavrix();

// Why the working catalogue cannot be kept in the start directory (the
// current one), as a line for standard error: its path leaves no room for
// the catalogue's name within the longest path the disk opens. "" when it
// can be kept there.
std::string startDirRefusal();

// Shows the farewell screen and ends the program with status 0. Installed as
// the console's end-of-input handler.
[[noreturn]] void endAtEndOfInput();

#endif  // QUAVRIX_APP_MENU_LOOP_H_
