#include "platform/console/windows_console.h"
#include "platform/disk/windows_disk.h"
#include "platform/host.h"
#include "platform/launch/windows_launcher.h"

std::unique_ptr<Console> makeHostConsole() {
  return std::make_unique<WindowsConsole>();
}

std::unique_ptr<Disk> makeHostDisk() { return std::make_unique<WindowsDisk>(); }

std::unique_ptr<Launcher> makeHostLauncher() {
  return std::make_unique<WindowsLauncher>();
}
