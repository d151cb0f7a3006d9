/*
 * Hands command lines to the shell and reduces their exit status to a yes or no.
 */
#include "support/command.h"

#include <cstdio>
#include <cstdlib>

std::string commandOutput(const std::string& command, bool* succeeded) {
  std::string out;
  if (succeeded != nullptr) *succeeded = false;
  // In a subshell, so that the command's own redirections stand.
  FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // pclose waits for the shell to end; a nonzero status, or -1 when the wait fails, counts as not
  // succeeded.
  const int status = pclose(pipe);
  if (succeeded != nullptr) *succeeded = status == 0;
  return out;
}

bool haveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}
