// Drives, directories, listings, the wildcard search and file streams, as a
// DOS program sees them: drive letters, backslash paths and 8.3 names that
// are compared without regard to case.
#ifndef QUAVRIX_PLATFORM_DISK_DISK_H_
#define QUAVRIX_PLATFORM_DISK_DISK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/file.h"
#include "platform/disk/pieces_file.h"

class TreeReader;

// Longest 8.3 name ("NAME1234.EXT") plus its terminator.
constexpr int kDosNameSize = 13;

// A listed entry as a walk over a tree needs it.
struct DirItem {
  char name[kDosNameSize] = {};  // the 8.3 name
  std::string hostName;          // the host's own name, for a faster lookup
  bool isDir = false;            // a directory, or a link to one
  // A name that begins with a dot (or, where the host has them, a hidden or
  // system entry), or a link to a directory: a walk passes over it, so that
  // no link can lead it round in a loop.
  bool skipped = false;
};

// One directory's entries, read one by one as 8.3 names.
class DirListing {
 public:
  virtual ~DirListing() = default;
  // Stores the next entry's 8.3 name; false when the listing is exhausted.
  virtual bool next(char name[kDosNameSize]) = 0;
  // The next entry other than "." and "..", with what it is; false when the
  // listing is exhausted. Shares its place in the listing with next().
  virtual bool nextItem(DirItem* item) = 0;
};

// The wildcard search block. ff_name and ff_fsize describe the file found;
// the rest is the search's own state.
struct FindBlock {
  char ff_name[kDosNameSize] = {};
  int32_t ff_fsize = 0;  // bytes; 2 GiB or more reads as INT32_MAX
  // After a findFirst that found nothing: why the directory could not be
  // searched, or kNone when it simply holds no match.
  PlatformError ff_error = PlatformError::kNone;
  std::shared_ptr<void> search_;
  uint32_t next_ = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // The current drive's number, drive A being 0.
  virtual int getDisk() = 0;
  // The current directory of the current drive: no drive, no leading
  // backslash, levels as 8.3 names joined by '\'; empty at the root.
  virtual std::string getCurDir() = 0;
  // Makes a directory current, by absolute or relative DOS path; a drive
  // prefix makes that drive current too. All or nothing: false changes nothing.
  virtual bool changeDir(const char* path) = 0;

  // Lists a directory: "." and ".." first (none at a root), then every entry
  // in a stable order. nullptr when it cannot be listed.
  virtual std::unique_ptr<DirListing> openDir(const char* path) = 0;

  // Searches the current directory for ordinary files whose 8.3 names match a
  // DOS pattern ('*', '?', case ignored). 0 when a file was found (the block
  // describes it), nonzero when there is none / no further one.
  virtual int findFirst(const char* pattern, FindBlock* block) = 0;
  virtual int findNext(FindBlock* block) = 0;

  // Opens a file by DOS path; nullptr on failure. Creating a file whose name
  // matches an existing one without regard to case reuses that file.
  virtual std::unique_ptr<File> open(const char* path, OpenMode mode) = 0;
  // Removes a file; false when there is none or it cannot be removed.
  virtual bool remove(const char* path) = 0;
  // Renames a file, replacing any file of the new name; false on failure.
  virtual bool rename(const char* from, const char* to) = 0;

  // The host's path for a DOS path that names an existing file or directory.
  virtual bool hostPath(const char* path, std::string* host) = 0;
  // The host's own name (no directory) of the file the search block found
  // last: the long name behind an 8.3 alias. Asks the OS nothing; false when
  // the disk cannot tell that way.
  virtual bool foundHostName(const FindBlock&, std::string*) { return false; }

  // What the last failed operation ran into (an open that returned nullptr,
  // a false changeDir, remove or rename); kOther when the disk cannot tell.
  virtual PlatformError lastError() const { return PlatformError::kOther; }

  // The longest host path, in bytes, by which the disk can open a file; 0
  // when there is no such limit.
  virtual size_t longestPath() const { return 0; }

  // True when path names the very file that file holds open, and when the
  // disk cannot tell. A run that renames its part file into place asks
  // first: another run may have removed it and made its own of that name.
  virtual bool isFileAt(File* /*file*/, const char* /*path*/) { return true; }

  // From a file's first bytes, where a reader of it goes next when it jumps
  // (past a tag at the start): an offset, or 0 when it reads on. A disk
  // that reads a search's files ahead reads that block too. The rule runs
  // on helper threads: it may look only at its arguments.
  using NextRead = uint32_t (*)(const uint8_t* head, size_t size);
  virtual void setNextRead(NextRead /*rule*/) {}

  // The directories a run will search next for `pattern`, in order (DOS
  // paths, relative to the current directory or absolute): a disk whose
  // files come from a slow device may read them ahead. A hint; it changes
  // no result.
  virtual void willSearch(const std::vector<std::string>& /*dirs*/,
                          const char* /*pattern*/) {}

  // Directories read by host path from helper threads (tree_reader.h), as
  // the calls above would list and search them; nullptr when the disk has
  // none, and a walk goes through those calls.
  virtual const TreeReader* treeReader() { return nullptr; }

  // Says of a file read ahead where its reader first reads beyond the bytes
  // read of it, or that they are all it needs: a disk that reads ahead may
  // read a few blocks more where it says, and once they are all, closes
  // the file on the helper; the file open() gives then reads those bytes
  // (or, past them, the file opened again). nullptr: every such file stays
  // open. Runs on helper threads.
  virtual void setPiecesCover(PiecesCover /*rule*/) {}

  // Says that the directory at path (from the current directory) will be
  // searched soon: a disk with helper threads lists it on one meanwhile.
  // Changes nothing the caller sees, lastError() included.
  virtual void listAhead(const char* /*path*/) {}
};

#endif  // QUAVRIX_PLATFORM_DISK_DISK_H_
