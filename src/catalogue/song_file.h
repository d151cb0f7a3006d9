// Which file holds a catalogued song now. An 8.3 alias moves to another file
// when files are added to or removed from a directory after the build, so a
// file is the song only when it holds what the record holds: its size, its
// time, and the tag block and frame header made as the build run makes them.
#ifndef QUAVRIX_CATALOGUE_SONG_FILE_H_
#define QUAVRIX_CATALOGUE_SONG_FILE_H_

#include <cstdint>

#include "catalogue/dir_list.h"
#include "catalogue/record.h"
#include "catalogue/song_path.h"
#include "platform/disk/file.h"

// Makes the tag block and the frame header capture of the open file at the
// DOS path `path`, of `size` bytes, as the build run makes them; the file's
// position may be left anywhere. False when the file cannot be read. The
// build run's own is installed by app: without one, size and time decide.
using SongProbe = bool (*)(File* file, const char* path, int32_t size,
                           uint8_t tag[kId3Size], FrameData* frame);
void setSongProbe(SongProbe probe);

enum class SongFile {
  kAtItsName,  // the record's own path gives the song
  kMoved,      // another name of its directory gives it
  kChanged,    // its path gives another file, and no other name the song
  kMissing,    // nothing at its path, and no other name gives the song
  kNoPath,     // a directory the header lacks, or a path too long
};

// Finds the catalogued song of `record` (as stored, or as cleaned for the
// screens): first at its own path, then among the other *.MP3 names of its
// directory. fullPath is the path found, else the record's own path (empty
// for kNoPath).
SongFile findSongFile(const DirList& dirs, const MusicRecord& record,
                      char fullPath[kFullPathSize]);

#endif  // QUAVRIX_CATALOGUE_SONG_FILE_H_
