#include "platform/console/windows_console.h"
#include "platform/disk/windows_disk.h"
#include "platform/host.h"
#include "platform/launch/windows_launcher.h"
#include "platform/stream/windows_output.h"

std::unique_ptr<Console> makeHostConsole() {
  return std::make_unique<WindowsConsole>();
}

std::unique_ptr<Disk> makeHostDisk() { return std::make_unique<WindowsDisk>(); }

std::unique_ptr<Launcher> makeHostLauncher(Disk* disk) {
  return std::make_unique<WindowsLauncher>(disk);
}

std::unique_ptr<Output> makeHostOutput(int stream) {
  return std::make_unique<WindowsOutput>(stream);
}
