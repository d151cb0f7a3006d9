// --list: catalogues and directories as one listing for other programs.
#ifndef QUAVRIX_APP_LIST_PATHS_H_
#define QUAVRIX_APP_LIST_PATHS_H_

#include "app/command_line.h"
#include "platform/stream/output.h"

// Lists command.paths in order as one listing on `out`: a directory is read
// straight from its files at every depth, anything else is opened as a
// catalogue. What cannot be read (a catalogue, a song file, a directory) is
// named on `err` and the rest is listed. Status 0 when everything was
// listed, also when the reader of `out` went away early; 1 when anything
// could not be read or the listing could not be written.
int listPaths(const CommandLine& command, Output* out, Output* err);

#endif  // QUAVRIX_APP_LIST_PATHS_H_
