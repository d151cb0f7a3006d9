// Reads a catalogue file back for whole-program tests: the header's strings
// and every record, straight from the bytes on the disk.
#ifndef QUAVRIX_TESTS_CATALOGUE_BYTES_H_
#define QUAVRIX_TESTS_CATALOGUE_BYTES_H_

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/record.h"

struct CatalogueBytes {
  bool exists = false;
  std::string raw;                // the whole file
  int16_t count = 0;              // the header's subdirectory count
  std::vector<std::string> dirs;  // base directory, then count names
  std::vector<MusicRecord> records;
  size_t trailing = 0;  // bytes after the last whole record
};

inline std::string readHostFile(const std::string& path, bool* exists) {
  std::ifstream in(path, std::ios::binary);
  *exists = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses by the format's rules: 2-byte count, count + 1 strings each ended by
// one 0x00, then 158-byte records.
inline CatalogueBytes readCatalogue(const std::string& path) {
  CatalogueBytes c;
  c.raw = readHostFile(path, &c.exists);
  if (c.raw.size() < 2) return c;
  const auto* p = reinterpret_cast<const uint8_t*>(c.raw.data());
  c.count = static_cast<int16_t>(getLe16(p));
  size_t pos = 2;
  for (int i = 0; i <= c.count && pos < c.raw.size(); ++i) {
    size_t end = c.raw.find('\0', pos);
    if (end == std::string::npos) return c;
    c.dirs.push_back(c.raw.substr(pos, end - pos));
    pos = end + 1;
  }
  for (; pos + kRecordSize <= c.raw.size(); pos += kRecordSize) {
    MusicRecord r;
    decodeRecord(p + pos, &r);
    c.records.push_back(r);
  }
  c.trailing = c.raw.size() - pos;
  return c;
}

#endif  // QUAVRIX_TESTS_CATALOGUE_BYTES_H_
