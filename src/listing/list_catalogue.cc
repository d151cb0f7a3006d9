#include "listing/list_catalogue.h"

#include <string>

#include "catalogue/dir_list.h"
#include "catalogue/song_file.h"
#include "platform/platform.h"

namespace {

// The line that names the song's file: its host path where the catalogued
// song is now (at its 8.3 name, or at another name of its directory). Empty
// when none of its directory's files holds it: *why says what was found.
std::string locationOf(const MusicRecord& record, const DirList& dirs,
                       std::string* why) {
  char path[kFullPathSize];
  std::string host;
  switch (findSongFile(dirs, record, path)) {
    case SongFile::kAtItsName:
    case SongFile::kMoved:
      if (disk().hostPath(path, &host)) return m3uLocation(host);
      *why = "no such file";
      break;
    case SongFile::kChanged:
      *why = "another file has its name, and no file of its directory is it";
      break;
    case SongFile::kMissing:
      *why = "no such file";
      break;
    case SongFile::kNoPath:
      *why = "its directory is not in the catalogue";
      break;
  }
  return "";
}

// The line on standard error for a song left out of a playlist.
std::string leftOutLine(const SongFields& song, const std::string& why) {
  const std::string where =
      song.dosPath.empty()
          ? song.file  // already listing text
          : listingText(song.dosPath.data(), song.dosPath.size());
  return "quavrix: song " + std::to_string(song.number) + " (" + where +
         "): " + why + "; left out of the playlist\n";
}

}  // namespace

bool listCatalogue(File* file, const CatalogueHeader& header, ListFormat format,
                   Output* out, Output* err) {
  DirList dirs;
  fillDirList(header, &dirs);
  const int32_t numWhole =
      header.end > header.first
          ? (header.end - header.first) / static_cast<int32_t>(kRecordSize)
          : 0;
  // The build run writes no more than the screens can count: records past
  // those are no song of a catalogue, and are not listed either.
  const int32_t numRecords = numWhole > kMaxRecords ? kMaxRecords : numWhole;
  if (numWhole > kMaxRecords) {
    err->write("quavrix: the catalogue holds " + std::to_string(numWhole) +
               " records; the first " + std::to_string(kMaxRecords) +
               " are listed, as many as a catalogue holds\n");
  }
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
      if (format != ListFormat::kM3u) {
        ok = ok && out->write(format == ListFormat::kTsv ? tsvLine(song)
                                                         : jsonObject(song));
        continue;
      }
      std::string why;
      const std::string location = locationOf(record, dirs, &why);
      if (location.empty()) {
        err->write(leftOutLine(song, why));
      } else {
        ok = ok && out->write(m3uEntry(song, location));
      }
    }
    if (got < kPageSize) break;  // the end, or a read that failed
  }
  ok = ok && out->write(listingEnd(format));
  return out->flush() && ok;
}
