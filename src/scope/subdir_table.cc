#include "scope/subdir_table.h"

#include <cstring>

#include "platform/platform.h"

int16_t getSubs(const char* baseDir, char (*subsDir)[kSubNameSize],
                SubsListing* listing) {
  int16_t numSubs = 0;
  int16_t i = 0;
  SubsListing unused;
  if (listing == nullptr) listing = &unused;
  *listing = SubsListing{};
  if (baseDir[0] == '\0') return 0;
  std::unique_ptr<DirListing> dirStream = disk().openDir(baseDir);
  if (!dirStream) return 0;
  listing->listed = true;
  char entry[kDosNameSize];
  // Past the table's end only a caller that asked for the count reads on.
  while (i < kMaxSubs || listing != &unused) {
    if (!dirStream->next(entry)) break;
    // By name: a root has no "." or "..", and there every entry is real.
    if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0) {
      continue;
    }
    const size_t length = strnlen(entry, kDosNameSize);
    // A name that would not fit a slot could not be entered again whole.
    if (length >= kSubNameSize) continue;
    // Only a subdirectory can be entered; the name is relative to baseDir.
    // One the user may not enter (mode 000) is a subdirectory all the same:
    // it is kept, so that the build run names it as it names one that may be
    // entered but not listed, rather than leave it out without a word.
    bool back = true;
    if (disk().changeDir(entry)) {
      // Stuck inside the entry (the base went away meanwhile): the next
      // names would be tried from in there, and a file of the base could
      // pass for a subdirectory. The table keeps what was found.
      back = disk().changeDir(baseDir);
    } else if (disk().lastError() != PlatformError::kNoAccess) {
      continue;
    }
    ++listing->numFound;
    if (i < kMaxSubs) {
      std::memcpy(subsDir[i], entry, length);
      subsDir[i][length] = '\0';
      ++i;
    }
    if (!back) break;
  }
  numSubs = i;
  return numSubs;
}
