/*
 * Turns the fixed-size name buffers of a catalogue header into strings that the DirList owns.
 * Entry 0 is the base directory and entry k is the header's subs[k - 1], which is the numbering
 * dirName looks up.
 */
#include "browse/dir_list.h"

#include <cstring>

namespace {

std::unique_ptr<char[]> copyName(const char* name, size_t size) {
  size_t n = strnlen(name, size - 1);  // the header's buffers end in a 0x00
  std::unique_ptr<char[]> copy(new char[n + 1]);
  std::memcpy(copy.get(), name, n);
  copy[n] = '\0';
  return copy;
}

}  // namespace

void fillDirList(const CatalogueHeader& header, DirList* table) {
  int16_t numSubs = header.numSubs;
  if (numSubs < 0) numSubs = 0;  // a negative count holds no names
  if (numSubs > kMaxSubs) numSubs = kMaxSubs;
  table->myDirs[0] = copyName(header.baseDir, kBaseDirSize);
  for (int k = 1; k <= numSubs; ++k) {
    table->myDirs[k] = copyName(header.subs[k - 1], kSubNameSize);
  }
  // The base directory counts too: 3 subdirectories give 4, with valid numbers 0 to 3.
  table->numDirs = static_cast<int16_t>(numSubs + 1);
}

const char* dirName(const DirList& table, int16_t subDir) {
  if (subDir < 0 || subDir >= table.numDirs) return nullptr;
  return table.myDirs[subDir].get();
}
