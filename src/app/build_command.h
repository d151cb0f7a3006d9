// --build: catalogues written from the command line, without the menus.
#ifndef QUAVRIX_APP_BUILD_COMMAND_H_
#define QUAVRIX_APP_BUILD_COMMAND_H_

#include "app/command_line.h"
#include "platform/stream/output.h"

// Writes the catalogue that menu command 1 (with command.buildDir and
// command.mode) and then command 2 would write, byte for byte: to temp.qvx
// in the current directory, or to command.output (".QVX" added when it has
// no extension). With command.each, one catalogue per subdirectory of
// buildDir instead, each named after the subdirectory's 8.3 name with
// ".QVX", here; an existing one whose header names another base directory
// is left alone. The counts and every failure go to `err`. Status 0 when all
// was written; 1 when something could not be read or written, with the
// reason; 2 when the run cannot start (buildDir no directory, a catalogue
// that cannot be created).
int buildFromCommandLine(const CommandLine& command, Output* err);

#endif  // QUAVRIX_APP_BUILD_COMMAND_H_
