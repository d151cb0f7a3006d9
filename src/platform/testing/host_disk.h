// The host's own Disk, starting in a host directory: a test's real temporary
// directory seen through the services the program itself uses, on POSIX
// and on Windows alike.
#ifndef QUAVRIX_PLATFORM_TESTING_HOST_DISK_H_
#define QUAVRIX_PLATFORM_TESTING_HOST_DISK_H_

#include <memory>
#include <string>

#include "platform/disk/disk.h"

// hostDir: an absolute host path of an existing directory.
std::unique_ptr<Disk> makeHostDiskIn(const std::string& hostDir);

#endif  // QUAVRIX_PLATFORM_TESTING_HOST_DISK_H_
