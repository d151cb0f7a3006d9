// A song's DOS path as the catalogue gives it: the base directory, its
// subdirectory and its file name.
#ifndef QUAVRIX_CATALOGUE_SONG_PATH_H_
#define QUAVRIX_CATALOGUE_SONG_PATH_H_

#include <cstddef>

#include "catalogue/dir_list.h"
#include "catalogue/record.h"

// The longest path the data model allows takes 71 characters.
constexpr size_t kFullPathSize = 80;

// Joins base directory, "\\", the record's subdirectory and "\\" (unless its
// subDir is 0) and its file name into fullPath. False, with fullPath empty,
// when the record's directory is not in the table or the path would not fit.
bool buildSongPath(const DirList& dirs, const MusicRecord& record,
                   char fullPath[kFullPathSize]);

#endif  // QUAVRIX_CATALOGUE_SONG_PATH_H_
