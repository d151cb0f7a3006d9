#include "scan/tree_walk.h"

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "scan/probe_file.h"

namespace {

constexpr const char* kPattern = "*.mp3";

std::string joinDos(const std::string& dir, const char* name) {
  std::string path = dir;
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + name;
}

void reportDir(const TreeWalk& walk, const std::string& dosDir,
               PlatformError why) {
  TreeFault fault;
  fault.isDir = true;
  fault.dosPath = dosDir;
  if (!disk().hostPath(dosDir.c_str(), &fault.hostPath)) {
    fault.hostPath.clear();
  }
  fault.why = why;
  walk.onFault(fault);
}

// The songs of the current directory, dosDir, through one buffer for them all.
// False when onSong stopped the walk; *listed false when the directory could
// not be searched.
bool walkSongs(const std::string& dosDir, const TreeWalk& walk,
               std::vector<uint8_t>* whole, bool* listed) {
  *listed = true;
  FindBlock myFile;
  int done = disk().findFirst(kPattern, &myFile);
  if (done != 0 && myFile.ff_error != PlatformError::kNone) {
    *listed = false;
    reportDir(walk, dosDir, myFile.ff_error);
    return true;
  }
  // One tag buffer and one song for the whole directory, as in a build run.
  uint8_t tempFile[kId3Size];
  TreeSong song;
  song.dosDir = dosDir;
  for (; done == 0; done = disk().findNext(&myFile)) {
    PlatformError why = PlatformError::kOther;
    const ProbeResult result = probeSong(myFile, tempFile, whole, &song.record,
                                         &song.time, &song.timeKnown, &why);
    if (!disk().hostPath(myFile.ff_name, &song.hostPath)) {
      song.hostPath.clear();
    }
    if (result != ProbeResult::kWritten) {
      TreeFault fault;
      fault.dosPath = joinDos(dosDir, myFile.ff_name);
      fault.hostPath = song.hostPath;
      fault.why = why;
      walk.onFault(fault);
      continue;
    }
    if (!walk.onSong(song)) return false;
  }
  return true;
}

}  // namespace

bool walkTree(const std::string& dosDir, const TreeWalk& walk) {
  // Directories still to walk, the next one last: each by its DOS path of
  // 8.3 names, for the listing, and by a path of host names where the
  // disk's parser takes them, which it finds without an alias lookup.
  struct Pending {
    std::string dos;
    std::string host;
  };
  std::string hostDir;
  if (!disk().hostPath(dosDir.c_str(), &hostDir)) hostDir = dosDir;
  std::vector<Pending> pending{{dosDir, hostDir}};
  std::vector<Pending> subs;
  std::vector<uint8_t> whole;  // a small song read whole, for its time
  while (!pending.empty()) {
    const Pending dir = std::move(pending.back());
    pending.pop_back();
    if (!disk().changeDir(dir.host.c_str()) &&
        !disk().changeDir(dir.dos.c_str())) {
      reportDir(walk, dir.dos, disk().lastError());
      continue;
    }
    bool listed = false;
    if (!walkSongs(dir.dos, walk, &whole, &listed)) return false;
    if (!listed) continue;
    std::unique_ptr<DirListing> listing = disk().openDir(dir.host.c_str());
    if (!listing) listing = disk().openDir(dir.dos.c_str());
    if (!listing) {
      reportDir(walk, dir.dos, disk().lastError());
      continue;
    }
    subs.clear();
    DirItem item;
    while (listing->nextItem(&item)) {
      if (!item.isDir || item.skipped) continue;
      // A host name that holds a separator of DOS paths goes by its alias.
      const bool plain =
          !item.hostName.empty() &&
          item.hostName.find_first_of("\\/") == std::string::npos;
      subs.push_back(
          {joinDos(dir.dos, item.name),
           joinDos(dir.host, plain ? item.hostName.c_str() : item.name)});
    }
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
      pending.push_back(std::move(*it));
    }
  }
  return true;
}
