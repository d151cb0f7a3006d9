// The program's entry: installs the POSIX services and runs Quavrix.
#include "app/quavrix.h"
#include "platform/console/posix_console.h"
#include "platform/disk/posix_disk.h"
#include "platform/launch/posix_launcher.h"
#include "platform/platform.h"

int main() {
  PosixConsole con(0, 1);
  PosixDisk posixDisk;
  PosixLauncher posixLauncher;
  ScopedConsole useConsole(&con);
  ScopedDisk useDisk(&posixDisk);
  ScopedLauncher useLauncher(&posixLauncher);
  // End of input anywhere shows the farewell and exits with status 0; the
  // console flushes and restores the terminal at exit.
  con.setEndOfInputHandler(endAtEndOfInput);
  return runQuavrix();
}
