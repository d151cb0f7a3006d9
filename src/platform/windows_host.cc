/*
 * Supplies the Windows classes behind the host factories, and the program's arguments as UTF-8.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/console/windows_console.h"
#include "platform/disk/windows_disk.h"
#include "platform/host.h"
#include "platform/launch/windows_launcher.h"
#include "platform/stream/windows_output.h"
#include "platform/windows_unicode.h"

std::unique_ptr<Console> makeHostConsole() {
  return std::make_unique<WindowsConsole>();
}

std::unique_ptr<Disk> makeHostDisk() { return std::make_unique<WindowsDisk>(); }

std::unique_ptr<Launcher> makeHostLauncher(Disk* disk) {
  return std::make_unique<WindowsLauncher>(disk);
}

std::unique_ptr<Output> makeHostOutput(int stream, bool legacyText) {
  return std::make_unique<WindowsOutput>(stream, legacyText);
}

std::vector<std::string> hostArguments(int argc, char** argv) {
  int numWide = 0;
  // argv comes in the process's ANSI code page, which loses characters outside it, so the UTF-16
  // command line is split again; argv serves only if that fails.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &numWide);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < numWide; ++i) args.push_back(utf8FromWide(wide[i]));
  // One block holds the array and its strings, so a single free, after the copying, releases both.
  LocalFree(wide);
  return args;
}

bool hostTakesSlashHelp() { return true; }
