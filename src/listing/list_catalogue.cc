#include "listing/list_catalogue.h"

#include <string>

#include "catalogue/dir_list.h"
#include "platform/platform.h"

namespace {

// The line that names the song's file: its host path when the file is there,
// else its DOS path, else (a directory the header lacks) its bare name.
std::string locationOf(const SongFields& song) {
  std::string host;
  if (!song.dosPath.empty() && disk().hostPath(song.dosPath.c_str(), &host)) {
    return m3uLocation(host);
  }
  std::string location =
      song.dosPath.empty()
          ? song.file
          : listingText(song.dosPath.data(), song.dosPath.size());
  // A damaged catalogue's name may begin with '#' or be empty: a player
  // would take the line for a comment, or pass over it.
  if (location.empty() || location[0] == '#') location = "./" + location;
  return location;
}

std::string entryOf(const SongFields& song, ListFormat format) {
  switch (format) {
    case ListFormat::kTsv:
      return tsvLine(song);
    case ListFormat::kJson:
      return jsonObject(song);
    case ListFormat::kM3u:
      return m3uEntry(song, locationOf(song));
  }
  return "";
}

}  // namespace

bool listCatalogue(File* file, const CatalogueHeader& header, ListFormat format,
                   Output* out) {
  DirList dirs;
  fillDirList(header, &dirs);
  // Every whole record, also beyond the 32,767 the screens can count.
  const int32_t numRecords =
      header.end > header.first
          ? (header.end - header.first) / static_cast<int32_t>(kRecordSize)
          : 0;
  file->seek(header.first, Whence::kSet);
  bool ok = out->write(listingStart(format));
  int32_t number = 0;
  uint8_t page[kPageSize];
  while (ok && number < numRecords) {
    const size_t got = file->read(page, kPageSize);
    const size_t whole = got / kRecordSize;
    for (size_t k = 0; ok && k < whole && number < numRecords; ++k) {
      MusicRecord record;
      decodeRecord(page + kRecordSize * k, &record);
      SongFields song;
      describeSong(record, ++number, dirs, &song);
      if (number > 1) ok = out->write(listingSeparator(format));
      ok = ok && out->write(entryOf(song, format));
    }
    if (got < kPageSize) break;  // the end, or a read that failed
  }
  ok = ok && out->write(listingEnd(format));
  return out->flush() && ok;
}
