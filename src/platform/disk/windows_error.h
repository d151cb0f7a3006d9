// The one place where Windows error codes become the few failures the
// platform layer tells apart.
#ifndef QUAVRIX_PLATFORM_DISK_WINDOWS_ERROR_H_
#define QUAVRIX_PLATFORM_DISK_WINDOWS_ERROR_H_

#include <cstdint>

#include "platform/disk/error.h"

// err is a GetLastError() code.
PlatformError errorFromWin32(uint32_t err);

#endif  // QUAVRIX_PLATFORM_DISK_WINDOWS_ERROR_H_
