#include "scope/dir_selection.h"

#include <cassert>

#include "platform/platform.h"
#include "screen/banner.h"
#include "screen/key_wait.h"

int16_t chooseDirs(int16_t numSubs, const char* baseDir,
                   const char (*subsDir)[kSubNameSize], int16_t* mySelect) {
  assert(numSubs >= 0 && numSubs <= kMaxSubs);
  int16_t numSelect = 0;
  // A reply without a number keeps the previous one; before the first pass
  // that is 1, the base directory.
  int16_t userSelect = 1;
  console().discardInput();
  while (userSelect != 0) {
    printHeader();
    cprintf("  1. %9s\n", baseDir);
    for (int16_t i = 0; i < numSubs; ++i) {
      cprintf("%3d. %9s   ", i + 2, subsDir[i]);
      if ((i + 1) % 4 == 0) cputs("\n");  // four names to a line
    }
    cprintf("\n   You have chosen %d directories.\n", numSelect);
    cputs(
        "   Choose a directory to add to your search list by number [ENTER 0 "
        "TO EXIT]:\n");
    console().readNumber(&userSelect);
    console().discardInput();
    bool noDupe = true;
    for (int16_t i = 0; i < numSelect; ++i) {
      if (mySelect[i] == userSelect - 1) noDupe = false;
    }
    if (userSelect >= 1 && userSelect <= numSubs + 1 && noDupe) {
      mySelect[numSelect] = static_cast<int16_t>(userSelect - 1);
      ++numSelect;
    }
    // One directory always stays unpicked, so the list never overflows.
    if (numSelect + 1 > numSubs) userSelect = 0;
  }
  console().discardInput();
  printHeader();
  cputs("You have chosen these directories to search:\n\n");
  for (int16_t i = 0; i < numSelect; ++i) {
    cprintf(" %d %s\n", i + 1,
            mySelect[i] == 0 ? baseDir : subsDir[mySelect[i] - 1]);
  }
  waitForKey("\nPress any key to continue...\n");
  return numSelect;
}
