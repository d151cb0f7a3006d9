#include "scan/deeper_songs.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

// The entries of the current directory, less "." and "..".
std::vector<std::string> entriesHere() {
  std::vector<std::string> names;
  std::unique_ptr<DirListing> listing = disk().openDir(".");
  char name[kDosNameSize];
  while (listing && listing->next(name)) {
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
      names.push_back(name);
    }
  }
  return names;
}

// 8.3 names are the same whatever their letters' case.
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool enter(const char* baseDir, const char* dir) {
  return disk().changeDir(baseDir) && (dir == nullptr || disk().changeDir(dir));
}

// The subdirectories of baseDir\dir (baseDir itself for nullptr) that hold
// an MP3 file, less the names in `skip`.
int numHolding(const char* baseDir, const char* dir,
               const std::vector<std::string>& skip) {
  if (!enter(baseDir, dir)) return 0;
  int count = 0;
  for (const std::string& name : entriesHere()) {
    bool searched = false;
    for (const std::string& s : skip) searched |= sameName(s, name);
    // A file is no directory to enter; the way back is from the base, as a
    // ".." could lead elsewhere through a link.
    if (searched || !disk().changeDir(name.c_str())) continue;
    FindBlock found;
    if (disk().findFirst("*.mp3", &found) == 0) ++count;
    if (!enter(baseDir, dir)) break;
  }
  return count;
}

}  // namespace

int numDeeperFolders(const SearchPlan& plan, const char* baseDir,
                     const char (*subsDir)[kSubNameSize]) {
  std::vector<std::string> searched;
  for (int16_t i = 0; i < plan.numDirs; ++i) {
    searched.push_back(subsDir[plan.dirs[i] - 1]);
  }
  int count = plan.searchBase ? numHolding(baseDir, nullptr, searched) : 0;
  for (const std::string& name : searched) {
    count += numHolding(baseDir, name.c_str(), {});
  }
  disk().changeDir(baseDir);
  return count;
}

std::string deeperFoldersWords(int numFolders) {
  return "\n\tNo song was found here, but " + std::to_string(numFolders) +
         (numFolders == 1 ? " folder below holds" : " folders below hold") +
         " MP3 files: choose one of them as the base directory, or use "
         "\"quavrix --list DIR\" or \"quavrix --build DIR --each\" from the "
         "command line.\n";
}
