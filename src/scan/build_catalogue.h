// The build run without the menus' screens, for the command line: the same
// header and records as menu command 2 writes, under any name, with what
// happened handed back rather than shown.
#ifndef QUAVRIX_SCAN_BUILD_CATALOGUE_H_
#define QUAVRIX_SCAN_BUILD_CATALOGUE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "platform/disk/error.h"
#include "scan/run_outcome.h"

struct DirCount {
  std::string name;  // as the build run's messages name it
  int16_t numSongs = 0;
  bool entered = true;  // false: it could not be entered (why says why)
  PlatformError why = PlatformError::kNone;
};

struct BuildResult {
  RunOutcome outcome = RunOutcome::kReplaced;
  PlatformError error = PlatformError::kNone;  // what failed, if anything
  std::vector<DirCount> counts;  // each directory searched, in order
  int32_t numRecords = 0;
  std::string unread;  // one line per directory, as the build run words it
};

// Writes the catalogue `target` (a DOS path) through the part file `part`,
// as loadData writes the working catalogue for searchBit, numSubs, baseDir
// and subsDir (no individual picks): the same header, the same records in
// the same order, renamed into place when whole. Leaves baseDir current, or
// the directory that was current when baseDir cannot be entered.
void buildCatalogue(const char* target, const char* part, int16_t searchBit,
                    int16_t numSubs, const char* baseDir,
                    const char (*subsDir)[kSubNameSize], BuildResult* result);

#endif  // QUAVRIX_SCAN_BUILD_CATALOGUE_H_
