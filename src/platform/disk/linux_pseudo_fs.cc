/*
 * Looks up the type fstatfs reports in a fixed list; an unlisted kind, like a failed query, yields
 * false.
 */
#include "platform/disk/linux_pseudo_fs.h"

#include <linux/magic.h>
#include <sys/vfs.h>

bool onPseudoFs(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  // Unsigned, since some magics, BPF_FS_MAGIC among them, exceed a signed 32-bit long.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
    case 0x62656570:  // configfs
      return true;
    default:
      return false;
  }
}
