// The services of the system the program is built for, made once by main.
#ifndef QUAVRIX_PLATFORM_HOST_H_
#define QUAVRIX_PLATFORM_HOST_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/disk/disk.h"
#include "platform/launch/launcher.h"
#include "platform/stream/output.h"

// The console over standard input and output.
std::unique_ptr<Console> makeHostConsole();
// The disk, starting in the process's current directory.
std::unique_ptr<Disk> makeHostDisk();
// `disk` is not owned and must outlive the launcher.
std::unique_ptr<Launcher> makeHostLauncher(Disk* disk);
// stream: 1 for standard output, 2 for standard error. With legacyText the
// UTF-8 written goes to a pipe or file in the system's legacy code page,
// where it has one (Windows' ANSI code page).
std::unique_ptr<Output> makeHostOutput(int stream, bool legacyText = false);

// The program's arguments in UTF-8, argument 0 first. POSIX hands them over
// as they are; Windows reads them again from its UTF-16 command line, since
// its narrow argv holds only what the ANSI code page can.
std::vector<std::string> hostArguments(int argc, char** argv);
// True where "/?" asks a program for its help (Windows).
bool hostTakesSlashHelp();

#endif  // QUAVRIX_PLATFORM_HOST_H_
