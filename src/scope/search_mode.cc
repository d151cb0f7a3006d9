#include "scope/search_mode.h"

#include "platform/platform.h"
#include "screen/banner.h"

int16_t getSubInfo(int16_t numSubs, const char* baseDir,
                   const char (*subsDir)[kSubNameSize],
                   const SubsListing& listing) {
  int16_t mySearch = 0;
  console().discardInput();
  printHeader();
  // The base directory is the path as the user typed it.
  cprintf("\tFound %d subdirectories in \"", numSubs);
  cputsTyped(baseDir);
  cputs("\":\n\n");
  // A directory without subdirectories still has its own songs to search.
  if (numSubs == 0 && !listing.listed) return 0;
  for (int16_t i = 0; i < numSubs; ++i) {
    cprintf("%11s", subsDir[i]);
    if ((i + 7) % 6 == 0) cputs("\n");  // six names to a line
  }
  if (listing.numFound > numSubs) {
    // A full last line has its line end already.
    if (numSubs % 6 != 0) cputs("\n");
    cprintf(
        "\tThis directory has %d subdirectories; only the first %d are "
        "searched.",
        static_cast<int>(listing.numFound), static_cast<int>(numSubs));
  }
  cputs("\n\n\t\t1. Search base directory and subdirectories.\n");
  cputs("\t\t2. Search base directory only.\n");
  cputs("\t\t3. Search subdirectories only.\n");
  cputs("\t\t4. Choose individual directories.\n");
  cputs("\t\t5. Exit back to main menu.\n");
  // Nothing is discarded after the number: the rest of the line, or a whole
  // line without a number, is left for the main menu.
  console().readNumber(&mySearch);
  if (mySearch == 5) mySearch = 0;
  return mySearch;
}
