// Songs one level below a run's directories: a collection kept as
// Artist/Album/NN - Title.mp3 gives an empty catalogue from the artists'
// folders, and the run says where the songs are instead.
#ifndef QUAVRIX_SCAN_DEEPER_SONGS_H_
#define QUAVRIX_SCAN_DEEPER_SONGS_H_

#include <string>

#include "catalogue/catalogue_file.h"
#include "scan/search_plan.h"

// How many subdirectories of the directories the plan searched hold an MP3
// file, not counting those the plan searched itself; only one level down.
// Directories that cannot be entered or listed count for nothing. Leaves
// baseDir current (when it can be entered).
int numDeeperFolders(const SearchPlan& plan, const char* baseDir,
                     const char (*subsDir)[kSubNameSize]);

// The line that says so, after the run's counts.
std::string deeperFoldersWords(int numFolders);

#endif  // QUAVRIX_SCAN_DEEPER_SONGS_H_
