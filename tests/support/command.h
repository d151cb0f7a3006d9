// Runs a shell command line, for tests that ask outside tools (encoders,
// tag readers, players) what they make of a file.
#ifndef QUAVRIX_TESTS_SUPPORT_COMMAND_H_
#define QUAVRIX_TESTS_SUPPORT_COMMAND_H_

#include <string>

// The command's standard output; its standard error is thrown away unless
// the command itself sends it elsewhere (2>&1 joins it to the output). "" when
// it cannot be started. *succeeded, if given, says whether it ran and exited
// with status 0.
std::string commandOutput(const std::string& command,
                          bool* succeeded = nullptr);
// True when `tool` is a command on PATH.
bool haveTool(const std::string& tool);

#endif  // QUAVRIX_TESTS_SUPPORT_COMMAND_H_
