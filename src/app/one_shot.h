// The command line's one-shot actions (--help, --version, --view, --list):
// each runs once and ends the program; the menus are the menu loop's.
#ifndef QUAVRIX_APP_ONE_SHOT_H_
#define QUAVRIX_APP_ONE_SHOT_H_

#include <string>

#include "app/command_line.h"
#include "catalogue/catalogue_check.h"
#include "platform/stream/output.h"

// True for --help, --version and a wrong command line, which need no
// platform service but the two output streams.
bool answersAtOnce(const CommandLine& command);
// Writes the usage or the version on `out` (status 0), or the error on `err`
// (status 2). Returns the exit status.
int answerAtOnce(const CommandLine& command, Output* out, Output* err);

// --view: makes the catalogue's directory current and runs the list and
// detail screens on it until "m", then the farewell; status 0. A file that
// cannot be opened or is no catalogue gets one line on `err`; status 1.
int viewCatalogueFile(const CommandLine& command, Output* err);

// The line for a catalogue that failed its check, with its line end.
std::string catalogueFaultText(const std::string& file,
                               const CatalogueCheck& check);

#endif  // QUAVRIX_APP_ONE_SHOT_H_
