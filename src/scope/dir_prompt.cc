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
// The longest path read from the prompt, as the host allows them.
constexpr size_t kTypedPathSize = 4096;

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
void reportNotFound(const std::string& typed, PlatformError why) {
  printHeader();
  printErrorLine();
  cputs("\tThe file path you have specified \"");
  cputsTyped(typed.c_str());
  if (why == PlatformError::kNotFound || why == PlatformError::kNoDrive ||
      why == PlatformError::kNotDirectory) {
    cputs("\" cannot be found.\n\n");
  } else {
    cprintf("\" cannot be entered: %s.\n\n", describeError(why));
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

void reportFullPathTooLong(const std::string& typed, const std::string& full) {
  printHeader();
  printErrorLine();
  cputs("\tThe full path of \"");
  cputsTyped(typed.c_str());
  cprintf("\" has %zu characters:\n", full.size());
  cprintf("\t%s\n", full.c_str());
  cprintf("\tA path may have at most %zu characters.\n\n", kMaxPath);
  printErrorLine();
  cputs(kStars);
}

// A shell's single quotes: 'My Music' and, for a quote inside, 'It'\''s'.
bool unquoteSingle(const std::string& line, std::string* path) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '\'') {
      const size_t close = line.find('\'', i + 1);
      if (close == std::string::npos) return false;
      out.append(line, i + 1, close - i - 1);
      i = close + 1;
    } else if (line.compare(i, 2, "\\'") == 0 && i > 0) {
      out += '\'';
      i += 2;
    } else {
      return false;
    }
  }
  *path = out;
  return !out.empty();
}

// A path pasted in quotes, as a file manager copies it ("C:\My Music", with
// double quotes) or a terminal pastes a dropped file ('/home/me/My Music').
// False when the line is not one quoted path.
bool unquote(const std::string& line, std::string* path) {
  if (line.size() < 3) return false;
  if (line.front() == '"') {
    if (line.back() != '"') return false;
    *path = line.substr(1, line.size() - 2);
    return path->find('"') == std::string::npos;
  }
  return line.front() == '\'' && unquoteSingle(line, path);
}

}  // namespace

int16_t getDirInfo(char* dirInfo, const char* home) {
  int16_t myBool = 1;
  int myAns = 0;
  printHeader();
  while (myBool == 1) {
    printPrompt(home);
    // Read whole: a path typed longer than dirInfo may still be kept in its
    // shorter 8.3 form.
    char word[kTypedPathSize];
    size_t length = console().readWord(word, sizeof word);
    const std::string rest = console().restOfLine();
    console().discardInput();
    // An empty word only comes at the end of the input; leave as with "exit"
    // rather than prompt forever.
    if (length == 0 || std::strcmp(word, "exit") == 0) {
      dirInfo[0] = '\0';
      printHeader();
      return 0;
    }
    if (length >= sizeof word) {
      dirInfo[0] = '\0';
      reportTooLong(length);
      continue;
    }
    // What the user typed, and whether its absolute form is kept instead:
    // the limit holds for the path kept, however it was typed.
    std::string typed = word;
    const std::string line = wholeLine(word, rest);
    std::string quoted;
    const bool isQuoted = unquote(line, &quoted);
    if (isQuoted) typed = quoted;
    bool keepFull = isRelative(typed.c_str()) || typed.size() > kMaxPath ||
                    typed.find(' ') != std::string::npos;
    const std::string before = currentDir();
    if (!disk().changeDir(typed.c_str())) {
      // The path typed is the one named, with its own failure.
      const PlatformError why = disk().lastError();
      // A name with blanks: the whole line, once the word alone is not
      // found. Its absolute form of 8.3 names is kept, which has none.
      if (isQuoted || line.size() == typed.size() ||
          !disk().changeDir(line.c_str())) {
        reportNotFound(typed, why);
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
        reportFullPathTooLong(typed, full);
        dirInfo[0] = '\0';
        continue;
      }
    }
    cputs("\n\n\tYou chose ");
    cputsTyped(typed.c_str());
    cputs(".\n\tSearch this directory?\ty\n");
    cputs("\tOr try a different one?\tn\n\t");
    myAns = console().readChar();
    console().discardInput();
    if (myAns == 'y') {
      myBool = 0;
      const std::string& kept = keepFull ? full : typed;
      std::memcpy(dirInfo, kept.c_str(), kept.size() + 1);
    } else {
      printHeader();
    }
  }
  printHeader();
  return 0;
}
