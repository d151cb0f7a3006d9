// Every song under a directory, at every depth, read straight from the files
// by the probe the build run uses: what a listing of a whole collection
// needs, with no catalogue and none of its limits on names or counts.
#ifndef QUAVRIX_SCAN_TREE_WALK_H_
#define QUAVRIX_SCAN_TREE_WALK_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/record.h"
#include "mpeg/play_time.h"
#include "platform/disk/error.h"

struct TreeSong {
  MusicRecord record = {};  // as the build run writes it, with subDir 0
  PlayTime time;            // read from the file, when timeKnown
  bool timeKnown = false;
  std::string dosDir;  // the song's directory as a full DOS path
  std::string
      hostPath;  // the file's host path; empty when the disk cannot tell
};

// What the walk could not read: a directory (that could not be entered or
// listed) or a file (that could not be opened or read), and why.
struct TreeFault {
  bool isDir = false;
  std::string dosPath;
  std::string hostPath;  // empty when the disk cannot tell
  PlatformError why = PlatformError::kOther;
};

struct TreeWalk {
  // Each song in turn; false stops the walk.
  std::function<bool(const TreeSong&)> onSong;
  std::function<void(const TreeFault&)> onFault;
  // Where both are set they take onSong's place: each song goes to prepare,
  // which may run on any thread and on several at once, and appends to
  // *text what the walk's thread needs of it; onPrepared then has that
  // text, in walk order, and false from it stops the walk. So the work of
  // making it runs beside the walk's thread.
  std::function<void(const TreeSong&, std::string* text)> prepare;
  std::function<bool(std::string_view text)> onPrepared;
};

// Songs probed as one task: an album's at once, a big folder's spread over
// the helper threads.
constexpr size_t kTreeSongsPerTask = 32;
// Tasks begun and not yet handed to the callbacks, at most, beside the one
// they wait for: what bounds the walk's memory however large the tree.
constexpr size_t kTreeLookAhead = 64;

// Walks the directory dosDir (a full DOS path) depth first: in each directory
// its "*.mp3" files in the disk's order (host names), as the build run's
// search finds them, then each subdirectory in the same order. Entries the
// disk marks as skipped (hidden ones, links to directories) are passed over,
// so no link leads the walk round in a loop. Leaves the current directory
// anywhere. False when onSong (or onPrepared) stopped it. Where the disk
// has a tree reader, directories are listed and their songs probed on
// helper threads, ahead of the callbacks; the callbacks run on the calling
// thread, in walk order.
bool walkTree(const std::string& dosDir, const TreeWalk& walk);

#endif  // QUAVRIX_SCAN_TREE_WALK_H_
