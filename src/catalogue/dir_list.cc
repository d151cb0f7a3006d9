#include "catalogue/dir_list.h"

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
  const char* names[kMaxSubs + 1];
  size_t sizes[kMaxSubs + 1];
  names[0] = header.baseDir;
  sizes[0] = kBaseDirSize;
  for (int k = 1; k <= numSubs; ++k) {
    names[k] = header.subs[k - 1];
    sizes[k] = kSubNameSize;
  }
  // The header reader cuts longer names to their buffers. Were every name
  // whole, the names and their terminators would fill the header exactly;
  // when they do not, any name that fills its buffer may be a cut one, and
  // it is left out rather than shown or used for a path as if it were whole.
  int32_t stored = 2;
  for (int k = 0; k <= numSubs; ++k) {
    stored += static_cast<int32_t>(strnlen(names[k], sizes[k]) + 1);
  }
  bool someCut = stored != header.first;
  for (int k = 0; k <= numSubs; ++k) {
    bool full = strnlen(names[k], sizes[k]) == sizes[k] - 1;
    table->myDirs[k] = someCut && full ? nullptr : copyName(names[k], sizes[k]);
  }
  table->numDirs = static_cast<int16_t>(numSubs + 1);
}

const char* dirName(const DirList& table, int16_t subDir) {
  if (subDir < 0 || subDir >= table.numDirs) return nullptr;
  return table.myDirs[subDir].get();
}
