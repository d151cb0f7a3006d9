// A large directory of a hashed file system listed in parts at once, each
// part on a thread of its own: ext4 lists such a directory in the order of
// its names' hashes, a position in it is a hash, and a descriptor set to any
// position lists on from the first name hashed there. Split into ranges of
// positions, the kernel's work of one listing (most of a big directory's
// time) runs on as many processors as there are parts.
#ifndef QUAVRIX_PLATFORM_DISK_LINUX_DIR_PARTS_H_
#define QUAVRIX_PLATFORM_DISK_LINUX_DIR_PARTS_H_

#include <cstddef>

#include "platform/disk/dir_table.h"

// The parts worth listing the directory open as dirFd in, `bytes` its size:
// 1 for a directory too small for them to pay, one that is not hashed, or
// when no helper may run.
unsigned numListingParts(int dirFd, size_t bytes);

// Appends every entry of the directory open as dirFd but "." and ".." to
// *listing, in the host's order, listed in numParts parts (here and on
// helpers, each from a descriptor of its own). False, with *listing as it
// was, when a part could not be read or the positions did not behave as a
// hashed directory's: the caller lists it whole, which says why it failed.
bool listInParts(int dirFd, unsigned numParts, size_t bytes,
                 HostListing* listing);

#endif  // QUAVRIX_PLATFORM_DISK_LINUX_DIR_PARTS_H_
