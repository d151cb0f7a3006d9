// The one place where the host's errno values become the few failures the
// platform layer tells apart.
#ifndef QUAVRIX_PLATFORM_DISK_POSIX_ERROR_H_
#define QUAVRIX_PLATFORM_DISK_POSIX_ERROR_H_

#include "platform/disk/error.h"

PlatformError errorFromErrno(int err);

#endif  // QUAVRIX_PLATFORM_DISK_POSIX_ERROR_H_
