// What the command line asks of quavrix. Without arguments it is the
// interactive program; the options open a saved catalogue on the browsing
// screens, list catalogues and directories for other programs, or build
// catalogues without the menus.
#ifndef QUAVRIX_APP_COMMAND_LINE_H_
#define QUAVRIX_APP_COMMAND_LINE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "listing/formats.h"

enum class Action {
  kInteractive,  // no arguments: the menus
  kHelp,
  kVersion,
  kView,        // --view FILE
  kList,        // --list PATH... [--format F]
  kBuild,       // --build DIR [--mode M] [--output FILE | --each]
  kWrongUsage,  // error holds the one line to show
};

struct CommandLine {
  Action action = Action::kInteractive;
  std::string file;  // the catalogue of --view, the first PATH of --list
  // --list: every PATH in order, each a catalogue or a directory.
  std::vector<std::string> paths;
  ListFormat format = ListFormat::kTsv;
  // --build: the directory as typed, the search mode (1 all, 2 base, 3
  // subdirs), the catalogue to write (empty: temp.qvx here), and --each.
  std::string buildDir;
  int16_t mode = 1;
  std::string output;
  bool each = false;
  std::string error;  // for kWrongUsage, without the program's name
};

// Reads argv as GNU programs do: --help and --version answer at once, in the
// order they come, unless an error stands before them. With slashHelp, an
// operand "/?" asks for the help too, as Windows programs take it.
CommandLine parseCommandLine(int argc, const char* const* argv,
                             bool slashHelp = false);

// The texts of --help and --version, each ending in a line end.
extern const char kUsageText[];
extern const char kVersionText[];

// The two lines a wrong command line gets on standard error: "quavrix: ",
// the error with control bytes shown as '?', and "Try 'quavrix --help'.".
std::string wrongUsageText(const std::string& error);

#endif  // QUAVRIX_APP_COMMAND_LINE_H_
