// The program's entry: installs the host's services and runs Quavrix.
#include "app/quavrix.h"
#include "platform/host.h"
#include "platform/platform.h"

int main() {
  std::unique_ptr<Console> con = makeHostConsole();
  std::unique_ptr<Disk> hostDisk = makeHostDisk();
  std::unique_ptr<Launcher> hostLauncher = makeHostLauncher();
  ScopedConsole useConsole(con.get());
  ScopedDisk useDisk(hostDisk.get());
  ScopedLauncher useLauncher(hostLauncher.get());
  // End of input anywhere shows the farewell and exits with status 0; the
  // console flushes and restores the terminal at exit.
  con->setEndOfInputHandler(endAtEndOfInput);
  return runQuavrix();
}
