// Pseudo file systems (procfs, sysfs...), whose "regular" files are the
// kernel's views, the program's own environment among them. Linux only:
// the file system kinds are Linux's magic numbers.
#ifndef QUAVRIX_PLATFORM_DISK_LINUX_PSEUDO_FS_H_
#define QUAVRIX_PLATFORM_DISK_LINUX_PSEUDO_FS_H_

// True when the open file or directory fd lies on a pseudo file system.
bool onPseudoFs(int fd);

#endif  // QUAVRIX_PLATFORM_DISK_LINUX_PSEUDO_FS_H_
