#include "scope/dir_prompt.h"

#include <cstring>
#include <string>

#include "catalogue/catalogue_file.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"
#include "screen/banner.h"

namespace {

constexpr size_t kMaxPath = kBaseDirSize - 1;

constexpr const char* kStars =
    "*******************************************************************"
    "************\n\n";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// No separator after the optional drive: the path is taken from a current
// directory, so once entered it must not be stored as typed, or every later
// use would resolve it again from inside itself.
bool isRelative(const char* path) {
  if (path[0] != '\0' && path[1] == ':') path += 2;
  return !isSeparator(path[0]);
}

// The current drive and directory as a full DOS path ("C:\" at a root).
std::string currentDir() {
  return fullDosPath(disk().getDisk(), disk().getCurDir());
}

// Opens and closes each error block; the prompt follows below the block.
void printErrorLine() { cputs("\t\t\tERROR ERROR ERROR\n\n"); }

void printPrompt(const char* home) {
  cputs("\tPlease enter directory to search for mp3 files.\n");
  cprintf("\tThe current directory is: %s\n", home);
  cputs(
      "\tMax size: 8 characters per directory. Format: "
      "\"C:\\myDir\\secDir\"\n");
  cputs(
      "\tType in \"exit\" to abort this operation and return to the main "
      "menu.\n\t");
}

void reportNotFound(const char* dirInfo) {
  printHeader();
  printErrorLine();
  cprintf("\tThe file path you have specified \"%s\" cannot be found.\n\n",
          dirInfo);
  printErrorLine();
  cputs(kStars);
}

void reportTooLong(size_t length) {
  printHeader();
  printErrorLine();
  cprintf("\tThe file path you have typed has %zu characters.\n", length);
  cprintf("\tA path may have at most %zu characters.\n\n", kMaxPath);
  printErrorLine();
  cputs(kStars);
}

void reportFullPathTooLong(const char* dirInfo, const std::string& full) {
  printHeader();
  printErrorLine();
  cprintf("\tThe full path of \"%s\" has %zu characters:\n", dirInfo,
          full.size());
  cprintf("\t%s\n", full.c_str());
  cprintf("\tA path may have at most %zu characters.\n\n", kMaxPath);
  printErrorLine();
  cputs(kStars);
}

}  // namespace

int16_t getDirInfo(char* dirInfo, const char* home) {
  int16_t myBool = 1;
  int myAns = 0;
  printHeader();
  while (myBool == 1) {
    printPrompt(home);
    size_t length = console().readWord(dirInfo, kBaseDirSize);
    console().discardInput();
    // An empty word only comes at the end of the input; leave as with "exit"
    // rather than prompt forever.
    if (length == 0 || std::strcmp(dirInfo, "exit") == 0) {
      dirInfo[0] = '\0';
      printHeader();
      return 0;
    }
    if (length > kMaxPath) {
      dirInfo[0] = '\0';
      reportTooLong(length);
      continue;
    }
    const bool relative = isRelative(dirInfo);
    const std::string before = relative ? currentDir() : std::string();
    if (!disk().changeDir(dirInfo)) {
      reportNotFound(dirInfo);
      continue;
    }
    std::string full;
    if (relative) {
      full = currentDir();
      if (full.size() > kMaxPath) {
        // Refused as a whole: the directory it was taken from stays current.
        // Should that one have gone meanwhile, the start directory is the
        // one place the prompt names; failing that there is nowhere better
        // to be than here, and the prompt goes on.
        if (!disk().changeDir(before.c_str())) disk().changeDir(home);
        reportFullPathTooLong(dirInfo, full);
        dirInfo[0] = '\0';
        continue;
      }
    }
    cprintf("\n\n\tYou chose %s.\n\tSearch this directory?\ty\n", dirInfo);
    cputs("\tOr try a different one?\tn\n\t");
    myAns = console().readChar();
    console().discardInput();
    if (myAns == 'y') {
      myBool = 0;
      if (relative) std::memcpy(dirInfo, full.c_str(), full.size() + 1);
    } else {
      printHeader();
    }
  }
  printHeader();
  return 0;
}
