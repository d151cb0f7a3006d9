// A catalogue file read back straight from the bytes on the disk, by the
// format's rules and not through the program's own reader: a 2-byte count,
// count + 1 names each ended by one 0x00, then 158-byte records.
#ifndef QUAVRIX_TESTS_SUPPORT_CATALOGUE_DUMP_H_
#define QUAVRIX_TESTS_SUPPORT_CATALOGUE_DUMP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/record.h"

struct CatalogueDump {
  bool exists = false;
  std::string raw;    // the whole file
  int16_t count = 0;  // the header's subdirectory count, as stored
  // The count is 0 to 100 and every name ends in its 0x00. When it is not,
  // dirs holds the names read so far and there are no records.
  bool headerWhole = false;
  std::vector<std::string> dirs;  // [0] the base directory, [k] the k-th name
  std::vector<MusicRecord> records;
  size_t trailing = 0;  // bytes after the last whole record
};

CatalogueDump readCatalogue(const std::string& path);

#endif  // QUAVRIX_TESTS_SUPPORT_CATALOGUE_DUMP_H_
