// The program's entry: answers the command line, installs the host's
// services and runs Quavrix.
#include <string>
#include <vector>

#include "app/build_command.h"
#include "app/command_line.h"
#include "app/list_paths.h"
#include "app/menu_loop.h"
#include "app/one_shot.h"
#include "catalogue/song_file.h"
#include "platform/host.h"
#include "platform/platform.h"
#include "scan/probe_file.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = hostArguments(argc, argv);
  std::vector<const char*> argp;
  for (const std::string& arg : args) argp.push_back(arg.c_str());
  const CommandLine command = parseCommandLine(
      static_cast<int>(argp.size()), argp.data(), hostTakesSlashHelp());
  // An m3u playlist is for players that read the system's legacy code page.
  std::unique_ptr<Output> out = makeHostOutput(
      1, command.action == Action::kList && command.format == ListFormat::kM3u);
  std::unique_ptr<Output> err = makeHostOutput(2);
  if (answersAtOnce(command)) {
    return answerAtOnce(command, out.get(), err.get());
  }
  // The playlist and the player tell a catalogued song from another file
  // under its 8.3 name as the build run made its record.
  setSongProbe(probeSongFile);
  if (command.action == Action::kList) {
    std::unique_ptr<Disk> hostDisk = makeHostDisk();
    ScopedDisk useDisk(hostDisk.get());
    // The listing ends quietly when its reader does, and says so when the
    // file it is written to can take no more.
    ignoreWriteSignals();
    return listPaths(command, out.get(), err.get());
  }
  if (command.action == Action::kBuild) {
    std::unique_ptr<Disk> hostDisk = makeHostDisk();
    ScopedDisk useDisk(hostDisk.get());
    return buildFromCommandLine(command, err.get());
  }
  std::unique_ptr<Console> con = makeHostConsole();
  std::unique_ptr<Disk> hostDisk = makeHostDisk();
  std::unique_ptr<Launcher> hostLauncher = makeHostLauncher(hostDisk.get());
  ScopedConsole useConsole(con.get());
  ScopedDisk useDisk(hostDisk.get());
  ScopedLauncher useLauncher(hostLauncher.get());
  // End of input anywhere shows the farewell and exits with status 0; the
  // console flushes and restores the terminal at exit.
  con->setEndOfInputHandler(endAtEndOfInput);
  if (command.action == Action::kView) {
    return viewCatalogueFile(command, err.get());
  }
  // Every build and export would fail there, each for a reason it could
  // not tell: said once, before the menu.
  const std::string refusal = startDirRefusal();
  if (!refusal.empty()) {
    err->write(refusal);
    err->flush();
    return 1;
  }
  return runQuavrix();
}
