/*
 * Parses a catalogue's bytes in one forward pass and returns early, with what it has read so far,
 * once the header breaks a rule.
 */
#include "support/catalogue_dump.h"

#include "support/files.h"

CatalogueDump readCatalogue(const std::string& path) {
  CatalogueDump c;
  c.exists = fileExists(path);
  c.raw = readFile(path);
  if (c.raw.size() < 2) return c;
  const auto* p = reinterpret_cast<const uint8_t*>(c.raw.data());
  c.count = static_cast<int16_t>(getLe16(p));
  if (c.count < 0 || c.count > 100) return c;
  size_t pos = 2;
  // Runs to the count itself because the base directory comes first: a count of 2 reads three
  // names.
  for (int k = 0; k <= c.count; ++k) {
    const size_t end = c.raw.find('\0', pos);
    if (end == std::string::npos) return c;
    c.dirs.push_back(c.raw.substr(pos, end - pos));
    pos = end + 1;
  }
  c.headerWhole = true;
  for (; pos + kRecordSize <= c.raw.size(); pos += kRecordSize) {
    MusicRecord r;
    decodeRecord(p + pos, &r);
    c.records.push_back(r);
  }
  c.trailing = c.raw.size() - pos;
  return c;
}
