// Which file holds a catalogued song now. An 8.3 alias moves to another file
// when files are added to or removed from a directory after the build, so a
// file is the song only when it holds what the record holds: its size, its
// time, and the tag block and frame header made as the build run makes them.
#ifndef QUAVRIX_CATALOGUE_SONG_FILE_H_
#define QUAVRIX_CATALOGUE_SONG_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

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

// The *.MP3 files of one directory with their sizes and times, gathered
// the first time a song is looked for there: a listing that looks for many
// songs in one directory opens each of its files once, not once a song.
struct SongDir {
  struct Entry {
    std::string path;  // DOS path
    int32_t size = 0;
    FTime ft{0, 0};
  };
  std::string dir;  // the DOS directory the entries are of
  std::vector<Entry> files;
};

// Finds the catalogued song of `record` (as stored, or as cleaned for the
// screens): first at its own path, then among the other *.MP3 names of its
// directory, those of its size and time. fullPath is the path found, else
// the record's own path (empty for kNoPath). `songs`, when given, keeps the
// directory's files from one call to the next (a listing's run).
SongFile findSongFile(const DirList& dirs, const MusicRecord& record,
                      char fullPath[kFullPathSize], SongDir* songs = nullptr);

#endif  // QUAVRIX_CATALOGUE_SONG_FILE_H_
