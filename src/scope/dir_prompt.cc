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

// The directory the user named, once entered: the path as named, and
// whether its absolute form is kept instead, as the limit holds for the
// path kept, however it was typed.
struct Named {
  std::string typed;
  bool keepFull = false;
};

// Makes current the directory that the first word typed names, or the one
// path quoted on the line, or else the whole line (a name with blanks).
// Reports one that cannot be entered; false then.
bool enterNamed(const char* word, const std::string& rest, Named* named) {
  named->typed = word;
  const std::string line = wholeLine(word, rest);
  std::string quoted;
  const bool isQuoted = unquote(line, &quoted);
  if (isQuoted) named->typed = quoted;
  const std::string& typed = named->typed;
  named->keepFull = isRelative(typed.c_str()) || typed.size() > kMaxPath ||
                    typed.find(' ') != std::string::npos;
  if (disk().changeDir(typed.c_str())) return true;
  // The path typed is the one named, with its own failure.
  const PlatformError why = disk().lastError();
  // A name with blanks: the whole line, once the word alone is not found.
  // Its absolute form of 8.3 names is kept, which has none.
  if (isQuoted || line.size() == typed.size() ||
      !disk().changeDir(line.c_str())) {
    reportNotFound(typed, why);
    return false;
  }
  named->typed = line;
  named->keepFull = true;
  return true;
}

// The path to keep for the directory entered: as typed, or the current
// directory's absolute path, which must fit. One too long is refused as a
// whole (false): the directory it was taken from, `before`, stays current.
// Should that one have gone meanwhile, the start directory is the one place
// the prompt names; failing that there is nowhere better to be than here,
// and the prompt goes on.
bool keepPath(const Named& named, const std::string& before, const char* home,
              std::string* kept) {
  if (!named.keepFull) {
    *kept = named.typed;
    return true;
  }
  *kept = currentDir();
  if (kept->size() <= kMaxPath) return true;
  if (!disk().changeDir(before.c_str())) disk().changeDir(home);
  reportFullPathTooLong(named.typed, *kept);
  return false;
}

// Asks whether to search the directory chosen; returns the reply's first
// character.
int askToSearch(const std::string& typed) {
  cputs("\n\n\tYou chose ");
  cputsTyped(typed.c_str());
  cputs(".\n\tSearch this directory?\ty\n");
  cputs("\tOr try a different one?\tn\n\t");
  const int myAns = console().readChar();
  console().discardInput();
  return myAns;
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
    const std::string before = currentDir();
    Named named;
    if (!enterNamed(word, rest, &named)) continue;
    std::string kept;
    if (!keepPath(named, before, home, &kept)) {
      dirInfo[0] = '\0';
      continue;
    }
    myAns = askToSearch(named.typed);
    if (myAns == 'y') {
      myBool = 0;
      std::memcpy(dirInfo, kept.c_str(), kept.size() + 1);
    } else {
      printHeader();
    }
  }
  printHeader();
  return 0;
}
