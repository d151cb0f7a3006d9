// The catalogue file: a header of directory names, then 158-byte records.
//   count      2 bytes, signed: N subdirectory names follow the base directory
//   baseDir    its characters and one 0x00
//   N names    each its characters and one 0x00, in subdirectory-table order
//   records    158 bytes each, up to the end of the file
#ifndef QUAVRIX_CATALOGUE_CATALOGUE_FILE_H_
#define QUAVRIX_CATALOGUE_CATALOGUE_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/record.h"
#include "platform/disk/file.h"

constexpr int kMaxSubs = 100;
constexpr size_t kBaseDirSize = 50;  // 49 characters and a terminator
constexpr size_t kSubNameSize = 9;   // 8 characters and a terminator

// The working catalogue's name in the start directory.
constexpr const char* kWorkingCatalogue = "temp.qvx";

// `home`, one backslash unless home already ends in one, then `name`.
std::string cataloguePath(const char* home, const char* name);

// Removes any file or link at `path` (a link's target is never touched),
// creates the file new, never through a link, as a part file that a signal
// ending the program removes (OpenMode::kCreateNew), and writes the header.
// nullptr when the file cannot be created or the header not written; *error
// (if given) then says why.
std::unique_ptr<File> createCatalogue(const char* path, int16_t numSubs,
                                      const char* baseDir,
                                      const char (*subs)[kSubNameSize],
                                      PlatformError* error = nullptr);
// Appends one record in one write; false when it was not written whole.
bool appendRecord(File* file, const MusicRecord& record);

struct CatalogueHeader {
  int16_t numSubs = 0;
  char baseDir[kBaseDirSize] = {};
  char subs[kMaxSubs][kSubNameSize] = {};
  int32_t end = 0;         // the file's size
  int32_t first = 0;       // position of the first record
  int16_t numEntries = 0;  // whole records, at most kMaxRecords
};

// Reads the header of a catalogue open for reading and leaves the position at
// `first`. Names are read as words and cut to their buffers. False when the
// count is above 100 (the one check of the contents a reader makes), or when
// the file cannot be read: a failed seek, tell or read (file->lastError()
// then says why).
bool readCatalogueHeader(File* file, CatalogueHeader* header);

#endif  // QUAVRIX_CATALOGUE_CATALOGUE_FILE_H_
