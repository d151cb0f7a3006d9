// The one way the logic reaches the platform. main installs the POSIX
// services; a test installs fakes with the scoped guards below.
#ifndef QUAVRIX_PLATFORM_PLATFORM_H_
#define QUAVRIX_PLATFORM_PLATFORM_H_

#include "platform/console/console.h"
#include "platform/disk/disk.h"
#include "platform/launch/launcher.h"

Console& console();
Disk& disk();
Launcher& launcher();

// Installs a service for the guard's lifetime and puts the old one back.
template <typename Service>
class ScopedService {
 public:
  ScopedService(Service* service);
  ~ScopedService();
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Service* old_;
};

using ScopedConsole = ScopedService<Console>;
using ScopedDisk = ScopedService<Disk>;
using ScopedLauncher = ScopedService<Launcher>;

#endif  // QUAVRIX_PLATFORM_PLATFORM_H_
