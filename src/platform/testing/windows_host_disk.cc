/*
 * Builds the Windows disk with hostDir handed to its constructor.
 */
#include "platform/disk/windows_disk.h"
#include "platform/testing/host_disk.h"

std::unique_ptr<Disk> makeHostDiskIn(const std::string& hostDir) {
  return std::make_unique<WindowsDisk>(hostDir);
}
