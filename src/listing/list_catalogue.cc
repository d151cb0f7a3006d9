#include "listing/list_catalogue.h"

#include <cstring>
#include <string>

#include "catalogue/dir_list.h"
#include "catalogue/song_file.h"
#include "platform/legacy_text.h"
#include "platform/platform.h"

namespace {

// The host path where the catalogued song is now (at its 8.3 name, or at
// another name of its directory). Empty when none of its directory's files
// holds it: *why says what was found.
std::string hostPathOf(const MusicRecord& record, const DirList& dirs,
                       SongDir* songs, std::string* why) {
  char path[kFullPathSize];
  std::string host;
  switch (findSongFile(dirs, record, path, songs)) {
    case SongFile::kAtItsName:
    case SongFile::kMoved:
      if (disk().hostPath(path, &host)) return host;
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

// The line that names the song's file: its host path, else its DOS path,
// else its bare name. For a legacy player (m3u) the host path is one its
// code page holds (an 8.3 path), else a file URL, which is ASCII.
std::string locationOf(const SongFields& song, bool legacy) {
  std::string held;
  if (!song.path.empty() && legacy) {
    return legacyHostPath(song.path, &held) ? m3uLocation(held)
                                            : m3uUrl(song.path);
  }
  if (!song.path.empty()) return m3uLocation(song.path);
  std::string location =
      song.dosPath.empty()
          ? song.file
          : listingText(song.dosPath.data(), song.dosPath.size());
  // A damaged name may begin with '#' or be empty: a player would take the
  // line for a comment, or pass over it.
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
      return m3uEntry(song, locationOf(song, true));
    case ListFormat::kM3u8:
      return m3uEntry(song, locationOf(song, false));
  }
  return "";
}

// The line for a song left out of a playlist.
std::string leftOutLine(const SongFields& song, const std::string& why) {
  const std::string where =
      song.dosPath.empty()
          ? song.file  // already listing text
          : listingText(song.dosPath.data(), song.dosPath.size());
  return "quavrix: song " + std::to_string(song.number) + " (" + where +
         "): " + why + "; left out of the playlist\n";
}

}  // namespace

bool startListing(ListWriter* w) {
  if (!w->started) {
    w->started = true;
    w->ok = w->ok && w->out->write(listingStart(w->format));
  }
  return w->ok;
}

bool writeSong(ListWriter* w, const SongFields& song) {
  if (!startListing(w)) return false;
  if (w->numSongs > 0) w->ok = w->out->write(listingSeparator(w->format));
  w->ok = w->ok && w->out->write(entryOf(song, w->format));
  ++w->numSongs;
  if (w->onSong) w->onSong(w->numSongs);
  return w->ok;
}

namespace {

// What comes before the number in an entry of the format; nullptr for one
// that has no number.
const char* beforeNumber(ListFormat format) {
  switch (format) {
    case ListFormat::kTsv:
      return "";
    case ListFormat::kJson:
      return "\n{\"number\": ";
    case ListFormat::kM3u:
    case ListFormat::kM3u8:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string songEntry(const SongFields& song, ListFormat format) {
  const char* before = beforeNumber(format);
  if (before == nullptr) return entryOf(song, format);
  // Made with a one-digit number, which is then cut out.
  SongFields numbered = song;
  numbered.number = 0;
  return entryOf(numbered, format).substr(std::strlen(before) + 1);
}

bool writeSongEntry(ListWriter* w, std::string_view entry) {
  if (!startListing(w)) return false;
  std::string text;
  if (w->numSongs > 0) text = listingSeparator(w->format);
  if (const char* before = beforeNumber(w->format)) {
    text += before;
    text += std::to_string(w->numSongs + 1);
  }
  text += entry;
  w->ok = w->out->write(text);
  ++w->numSongs;
  if (w->onSong) w->onSong(w->numSongs);
  return w->ok;
}

bool endListing(ListWriter* w) {
  if (w->started && w->ok) w->ok = w->out->write(listingEnd(w->format));
  return w->out->flush() && w->ok;
}

bool listCatalogue(File* file, const CatalogueHeader& header,
                   ListWriter* writer) {
  DirList dirs;
  fillDirList(header, &dirs);
  const int32_t numWhole =
      header.end > header.first
          ? (header.end - header.first) / static_cast<int32_t>(kRecordSize)
          : 0;
  // The build run writes no more than the screens can count: records past
  // those are no song of a catalogue, and are not listed either.
  const int32_t numRecords = numWhole > kMaxRecords ? kMaxRecords : numWhole;
  if (numWhole > kMaxRecords && writer->note) {
    writer->note("quavrix: the catalogue holds " + std::to_string(numWhole) +
                 " records; the first " + std::to_string(kMaxRecords) +
                 " are listed, as many as a catalogue holds\n");
  }
  file->seek(header.first, Whence::kSet);
  if (!startListing(writer)) return false;
  int32_t number = 0;
  uint8_t page[kPageSize];
  SongDir songs;  // the directory where a song was last looked for
  while (writer->ok && number < numRecords) {
    const size_t got = file->read(page, kPageSize);
    const size_t whole = got / kRecordSize;
    for (size_t k = 0; writer->ok && k < whole && number < numRecords; ++k) {
      MusicRecord record;
      decodeRecord(page + kRecordSize * k, &record);
      SongFields song;
      describeSong(record, writer->numSongs + 1, dirs, &song);
      ++number;
      std::string why;
      song.path = hostPathOf(record, dirs, &songs, &why);
      // A playlist names only the catalogued songs, never another file
      // that now has one's name; the song keeps its number all the same.
      const bool playlist = writer->format == ListFormat::kM3u ||
                            writer->format == ListFormat::kM3u8;
      if (playlist && song.path.empty()) {
        if (writer->note) writer->note(leftOutLine(song, why));
        ++writer->numSongs;
        continue;
      }
      writeSong(writer, song);
    }
    if (got < kPageSize) break;  // the end, or a read that failed
  }
  return writer->ok;
}

bool listCatalogue(File* file, const CatalogueHeader& header, ListFormat format,
                   Output* out, Output* err) {
  ListWriter writer;
  writer.format = format;
  writer.out = out;
  writer.note = [err](const std::string& line) { err->write(line); };
  listCatalogue(file, header, &writer);
  return endListing(&writer);
}
