#include "scope/dir_prompt.h"

#include <cstring>
#include <string>

#include "catalogue/catalogue_file.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"
#include "screen/banner.h"
#include "screen/error_words.h"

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

// The word and the rest of its line, less the blanks at its end.
std::string wholeLine(const char* word, const std::string& rest) {
  std::string line = word + rest;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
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

// Not there (or not a directory): "cannot be found". One that is there but
// cannot be entered says why.
void reportNotFound(const char* dirInfo, PlatformError why) {
  printHeader();
  printErrorLine();
  if (why == PlatformError::kNotFound || why == PlatformError::kNoDrive ||
      why == PlatformError::kNotDirectory) {
    cprintf("\tThe file path you have specified \"%s\" cannot be found.\n\n",
            dirInfo);
  } else {
    cprintf(
        "\tThe file path you have specified \"%s\" cannot be entered: "
        "%s.\n\n",
        dirInfo, describeError(why));
  }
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
    const std::string rest = console().restOfLine();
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
    // What the user typed, and whether its absolute form is kept instead.
    std::string typed = dirInfo;
    bool keepFull = isRelative(dirInfo);
    const std::string before = currentDir();
    if (!disk().changeDir(dirInfo)) {
      // The word is the one named, with its own failure.
      const PlatformError why = disk().lastError();
      // A name with blanks: the whole line, once the word alone is not
      // found. Its absolute form of 8.3 names is kept, which has none.
      const std::string line = wholeLine(dirInfo, rest);
      if (line.size() == typed.size() || !disk().changeDir(line.c_str())) {
        reportNotFound(dirInfo, why);
        continue;
      }
      typed = line;
      keepFull = true;
    }
    std::string full;
    if (keepFull) {
      full = currentDir();
      if (full.size() > kMaxPath) {
        // Refused as a whole: the directory it was taken from stays current.
        // Should that one have gone meanwhile, the start directory is the
        // one place the prompt names; failing that there is nowhere better
        // to be than here, and the prompt goes on.
        if (!disk().changeDir(before.c_str())) disk().changeDir(home);
        reportFullPathTooLong(typed.c_str(), full);
        dirInfo[0] = '\0';
        continue;
      }
    }
    cprintf("\n\n\tYou chose %s.\n\tSearch this directory?\ty\n",
            typed.c_str());
    cputs("\tOr try a different one?\tn\n\t");
    myAns = console().readChar();
    console().discardInput();
    if (myAns == 'y') {
      myBool = 0;
      if (keepFull) std::memcpy(dirInfo, full.c_str(), full.size() + 1);
    } else {
      printHeader();
    }
  }
  printHeader();
  return 0;
}
