// Listing songs for other programs, a spreadsheet (tsv), a script (json) or
// a player (m3u): one listing, however many catalogues and directories its
// songs come from.
#ifndef QUAVRIX_LISTING_LIST_CATALOGUE_H_
#define QUAVRIX_LISTING_LIST_CATALOGUE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/catalogue_file.h"
#include "listing/formats.h"
#include "platform/disk/file.h"
#include "platform/stream/output.h"

// One listing under way on `out`.
struct ListWriter {
  ListFormat format = ListFormat::kTsv;
  Output* out = nullptr;
  int32_t numSongs = 0;  // numbered so far; songs are numbered from 1 on
  bool started = false;  // the format's start has been written
  bool ok = true;        // false once a write failed (out says why)
  // Takes a line, with its line end, about a song left out.
  std::function<void(const std::string& line)> note;
  // Told the count after every song, as for a progress line.
  std::function<void(int32_t numSongs)> onSong;
};

// Writes the format's start, once per listing.
bool startListing(ListWriter* writer);
// Writes one song, numbered writer->numSongs + 1, after the start. In M3U a
// song without a path is named by its DOS path.
bool writeSong(ListWriter* writer, const SongFields& song);
// What writeSong writes for the song, less its number, which only the writer
// knows: made beforehand, on any thread, for writeSongEntry.
std::string songEntry(const SongFields& song, ListFormat format);
// Writes a song from its songEntry, numbered writer->numSongs + 1: the bytes
// writeSong writes for it.
bool writeSongEntry(ListWriter* writer, std::string_view entry);
// Writes the format's end when the listing was started, and flushes.
bool endListing(ListWriter* writer);

// Appends every whole record of the catalogue `file`, whose header has been
// read into `header`, in catalogue order: at most kMaxRecords, as the screens
// count and the build run writes them, with a line to writer->note when the
// file holds more. A song's path is where the
// catalogued song is now (see catalogue/song_file.h), through the installed
// Disk; in M3U a song that no file of its directory holds is left out, with
// a line to writer->note. Stops at the first failed write or read; returns
// false when a write failed. A failed read ends the records early, and
// file->lastError() tells it.
bool listCatalogue(File* file, const CatalogueHeader& header,
                   ListWriter* writer);

// One catalogue as a whole listing on `out`, the lines about songs left out
// on `err`.
bool listCatalogue(File* file, const CatalogueHeader& header, ListFormat format,
                   Output* out, Output* err);

#endif  // QUAVRIX_LISTING_LIST_CATALOGUE_H_
