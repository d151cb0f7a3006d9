// What the command line asks of quavrix. Without arguments it is the
// interactive program; the options open a saved catalogue on the browsing
// screens or list it for other programs.
#ifndef QUAVRIX_APP_COMMAND_LINE_H_
#define QUAVRIX_APP_COMMAND_LINE_H_

#include <string>

#include "listing/formats.h"

enum class Action {
  kInteractive,  // no arguments: the menus
  kHelp,
  kVersion,
  kView,        // --view FILE
  kList,        // --list FILE [--format F]
  kWrongUsage,  // error holds the one line to show
};

struct CommandLine {
  Action action = Action::kInteractive;
  std::string file;  // the catalogue of --view and --list, as typed
  ListFormat format = ListFormat::kTsv;
  std::string error;  // for kWrongUsage, without the program's name
};

// Reads argv as GNU programs do: --help and --version answer at once, in the
// order they come, unless an error stands before them.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The texts of --help and --version, each ending in a line end.
extern const char kUsageText[];
extern const char kVersionText[];

// The two lines a wrong command line gets on standard error: "quavrix: ",
// the error with control bytes shown as '?', and "Try 'quavrix --help'.".
std::string wrongUsageText(const std::string& error);

#endif  // QUAVRIX_APP_COMMAND_LINE_H_
