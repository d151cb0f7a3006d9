// What every POSIX reader of directories shares: the open of a directory
// and the telling of what one listed entry is.
#ifndef QUAVRIX_PLATFORM_DISK_POSIX_DIR_ENTRY_H_
#define QUAVRIX_PLATFORM_DISK_POSIX_DIR_ENTRY_H_

#include <string>

// Opens hostDir for listing (retried on EINTR); -1 with errno set.
int openHostDir(const std::string& hostDir);

// What the entry `name` of the open directory dirFd is, from the kind its
// listing gave (a dirent's d_type): an entry of unknown kind is looked at,
// and a link followed to tell whether it is a directory.
struct EntryKind {
  bool isDir = false;
  bool isFile = false;  // listed as a regular file (not a link to one)
  bool isLink = false;
};
EntryKind entryKind(int dirFd, const char* name, unsigned char type);

#endif  // QUAVRIX_PLATFORM_DISK_POSIX_DIR_ENTRY_H_
