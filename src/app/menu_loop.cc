#include "app/menu_loop.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "app/menu.h"
#include "app/save_file.h"
#include "browse/view_data.h"
#include "catalogue/catalogue_file.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"
#include "scan/load_data.h"
#include "scope/dir_prompt.h"
#include "scope/dir_selection.h"
#include "scope/search_mode.h"
#include "scope/subdir_table.h"
#include "screen/banner.h"
#include "screen/key_wait.h"

namespace {

// The current drive and directory. Not cut to 49 characters: the working
// catalogue lives here whatever its length.
std::string buildHomeDir() {
  return fullDosPath(disk().getDisk(), disk().getCurDir());
}

// Commands 3 and 4 open the working catalogue by its bare name, so they run
// only in the start directory: elsewhere they would browse or copy another
// directory's catalogue. False, with the user told, when it cannot be made
// current (it was removed or renamed meanwhile).
bool enterHomeDir(const std::string& homeDir) {
  if (disk().changeDir(homeDir.c_str())) return true;
  printHeader();
  cprintf(
      "\n\tThe start directory %s cannot be entered, so its catalogue "
      "cannot be reached.\n",
      homeDir.c_str());
  waitForKey("\n\tPress any key to return to main menu.\n\t");
  return false;
}

}  // namespace

std::string startDirRefusal() {
  const size_t longest = disk().longestPath();
  if (longest == 0) return "";
  // The part file's name is as long as the catalogue's.
  const size_t room = 1 + std::strlen(kWorkingCatalogue);
  std::string host;
  std::string length;
  if (disk().hostPath(buildHomeDir().c_str(), &host)) {
    if (host.size() + room <= longest) return "";
    length = " (" + std::to_string(host.size()) + " bytes)";
  } else if (disk().lastError() != PlatformError::kNameTooLong) {
    return "";  // gone or unreadable: the commands say so when they meet it
  }
  return "quavrix: the start directory's path" + length +
         " leaves no room for the working catalogue " + kWorkingCatalogue +
         " within the " + std::to_string(longest) +
         " bytes the system opens a file by; start Quavrix in a directory "
         "with a shorter path\n";
}

void endAtEndOfInput() {
  exitMessage();
  std::exit(0);
}

int runQuavrix() {
  const std::string homeDir = buildHomeDir();
  const char* curFile = kWorkingCatalogue;
  char myDir[kBaseDirSize] = "";
  char mySubs[kMaxSubs][kSubNameSize] = {};
  int16_t numSubs = 0;
  int16_t mySearch = 0;
  int16_t mySelect[kMaxSubs] = {};
  int16_t numSelect = 0;
  int16_t menuChoice = 1;

  while (menuChoice != 0) {
    menuChoice = mainMenu();
    // The standard library says so by throwing: the command is given up,
    // its memory freed on the way out, and the menu comes back.
    try {
      switch (menuChoice) {
        case 1: {
          getDirInfo(myDir, homeDir.c_str());
          SubsListing listing;  // whether it was listed; subdirectories found
          numSubs = getSubs(myDir, mySubs, &listing);
          mySearch = getSubInfo(numSubs, myDir, mySubs, listing);
          if (mySearch == 4) {
            numSelect = chooseDirs(numSubs, myDir, mySubs, mySelect);
          }
          break;
        }
        case 2:
          loadData(homeDir.c_str(), mySearch, numSubs, myDir, mySubs, numSelect,
                   mySelect);
          break;
        case 3:
          if (enterHomeDir(homeDir)) viewData(curFile);
          break;
        case 4:
          if (enterHomeDir(homeDir)) saveFile();
          break;
        default:
          break;  // other numbers redraw the menu
      }
    } catch (const std::bad_alloc&) {
      // A half-made choice must not reach a build run.
      if (menuChoice == 1) mySearch = 0;
      cputs("\n\n\tThere was not enough memory: the command was stopped.\n");
      waitForKey("\tPress any key to return to the main menu.\n\t");
    }
  }
  exitMessage();
  return 0;
}
