// The services of the system the program is built for, made once by main.
#ifndef QUAVRIX_PLATFORM_HOST_H_
#define QUAVRIX_PLATFORM_HOST_H_

#include <memory>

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
// stream: 1 for standard output, 2 for standard error.
std::unique_ptr<Output> makeHostOutput(int stream);

#endif  // QUAVRIX_PLATFORM_HOST_H_
