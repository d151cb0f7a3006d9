// The program's entry: answers the command line, installs the POSIX services
// and runs Quavrix.
#include "app/command_line.h"
#include "app/quavrix.h"
#include "app/run_command.h"
#include "platform/console/posix_console.h"
#include "platform/disk/posix_disk.h"
#include "platform/launch/posix_launcher.h"
#include "platform/platform.h"
#include "platform/stream/posix_output.h"

int main(int argc, char** argv) {
  const CommandLine command = parseCommandLine(argc, argv);
  PosixOutput out(1), err(2);
  if (answersAtOnce(command)) return answerAtOnce(command, &out, &err);
  if (command.action == Action::kList) {
    PosixDisk posixDisk;
    ScopedDisk useDisk(&posixDisk);
    ignoreBrokenPipe();  // the listing ends quietly when its reader does
    return listCatalogueFile(command, &out, &err);
  }
  PosixConsole con(0, 1);
  PosixDisk posixDisk;
  PosixLauncher posixLauncher(&posixDisk);
  ScopedConsole useConsole(&con);
  ScopedDisk useDisk(&posixDisk);
  ScopedLauncher useLauncher(&posixLauncher);
  // End of input anywhere shows the farewell and exits with status 0; the
  // console flushes and restores the terminal at exit.
  con.setEndOfInputHandler(endAtEndOfInput);
  if (command.action == Action::kView) return viewCatalogueFile(command, &err);
  return runQuavrix();
}
