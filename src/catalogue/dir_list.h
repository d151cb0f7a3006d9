// The directory names of a catalogue's header, as the browser keeps them:
// entry 0 the base directory, entry k the k-th subdirectory name, so that a
// record's subDir selects its directory.
#ifndef QUAVRIX_CATALOGUE_DIR_LIST_H_
#define QUAVRIX_CATALOGUE_DIR_LIST_H_

#include <cstdint>
#include <memory>

#include "catalogue/catalogue_file.h"

struct DirList {
  // Each a copy of its name, exactly as long as the name and its terminator;
  // empty for a name the header held too long for its buffer.
  std::unique_ptr<char[]> myDirs[kMaxSubs + 1];
  int16_t numDirs = 0;  // entries filled: the header's count plus one
};

// Copies the header's base directory and subdirectory names into the table,
// leaving out names that were cut to their buffers.
void fillDirList(const CatalogueHeader& header, DirList* table);

// The entry that `subDir` selects; nullptr when the table has none or its
// name was too long, as in a damaged catalogue.
const char* dirName(const DirList& table, int16_t subDir);

#endif  // QUAVRIX_CATALOGUE_DIR_LIST_H_
