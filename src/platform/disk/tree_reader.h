// A tree's directories read by host path, with no current directory, from
// several threads at once: a walk over a whole collection lists folders and
// reads their songs side by side.
#ifndef QUAVRIX_PLATFORM_DISK_TREE_READER_H_
#define QUAVRIX_PLATFORM_DISK_TREE_READER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/disk.h"
#include "platform/disk/error.h"
#include "platform/disk/file.h"

// One directory, listed once and held open for its files. Every call may be
// made from any thread, and from several at once.
class TreeDir {
 public:
  virtual ~TreeDir() = default;
  // Every entry but "." and "..", as a listing of the directory gives them:
  // in host-name order, with the same 8.3 names.
  virtual const std::vector<DirItem>& items() const = 0;
  // Opens the file items()[index] for reading, as the search finds it and
  // the probe opens it; *size is its size in bytes (INT32_MAX for 2 GiB or
  // more). nullptr with *why kNone when it is no regular file now (the
  // search passes over it), or with why it cannot be read.
  virtual std::unique_ptr<File> open(size_t index, int32_t* size,
                                     PlatformError* why) const = 0;
};

class TreeReader {
 public:
  virtual ~TreeReader() = default;
  // Lists the directory at a host path, as a walk enters and searches it;
  // nullptr with *why when it cannot be entered or listed. Safe from any
  // thread.
  virtual std::unique_ptr<TreeDir> openDir(const std::string& hostDir,
                                           PlatformError* why) const = 0;
  // The host path of an entry of hostDir.
  virtual std::string join(const std::string& hostDir,
                           const std::string& name) const = 0;
};

#endif  // QUAVRIX_PLATFORM_DISK_TREE_READER_H_
