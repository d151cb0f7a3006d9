/*
 * Supplies the POSIX implementations behind the host factory functions.
 */
#include "platform/console/posix_console.h"
#include "platform/disk/posix_disk.h"
#include "platform/host.h"
#include "platform/launch/posix_launcher.h"
#include "platform/stream/posix_output.h"

std::unique_ptr<Console> makeHostConsole() {
  // Standard input and standard output.
  return std::make_unique<PosixConsole>(0, 1);
}

std::unique_ptr<Disk> makeHostDisk() { return std::make_unique<PosixDisk>(); }

std::unique_ptr<Launcher> makeHostLauncher(Disk* disk) {
  return std::make_unique<PosixLauncher>(disk);
}

// The legacy flag has no effect, as the text here is UTF-8 throughout.
std::unique_ptr<Output> makeHostOutput(int stream, bool /*legacyText*/) {
  return std::make_unique<PosixOutput>(stream);
}

std::vector<std::string> hostArguments(int argc, char** argv) {
  // The program's own name stays in as element 0.
  return std::vector<std::string>(argv, argv + argc);
}

bool hostTakesSlashHelp() { return false; }
