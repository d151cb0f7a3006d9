// The program's spine: the run state, the main menu loop and its dispatch.
#ifndef QUAVRIX_APP_MENU_LOOP_H_
#define QUAVRIX_APP_MENU_LOOP_H_

// Runs the whole program over the installed platform services and returns
// its exit status (0 after the farewell screen).
int runQuavrix();

// Shows the farewell screen and ends the program with status 0. Installed as
// the console's end-of-input handler.
[[noreturn]] void endAtEndOfInput();

#endif  // QUAVRIX_APP_MENU_LOOP_H_
