// The three listing formats, one song at a time:
//   tsv   a header line, then one line per song, fields split by tabs
//   json  one array of objects with the same fields
//   m3u   #EXTM3U, then per song #EXTINF:seconds,artist - title and its path;
//         on Windows in the ANSI code page, as its older players read it
//   m3u8  the same in UTF-8 on every system
#ifndef QUAVRIX_LISTING_FORMATS_H_
#define QUAVRIX_LISTING_FORMATS_H_

#include <string>

#include "listing/song_fields.h"

enum class ListFormat { kTsv, kJson, kM3u, kM3u8 };

// What goes before the first song, between two songs and after the last.
std::string listingStart(ListFormat format);
std::string listingSeparator(ListFormat format);
std::string listingEnd(ListFormat format);

// One song. For m3u and m3u8, `location` is the line that names the file.
std::string tsvLine(const SongFields& song);
std::string jsonObject(const SongFields& song);
std::string m3uEntry(const SongFields& song, const std::string& location);

// A JSON string literal of UTF-8 text: quotes, backslashes and control
// characters escaped.
std::string jsonString(const std::string& text);

// The line of an m3u entry for a host path: the path itself, or, when it
// holds a control byte (C0, DEL, or C1 raw or in UTF-8), a file:// URL with
// the path percent-encoded, so no name can write an escape sequence.
std::string m3uLocation(const std::string& hostPath);
// The file:// URL of a host path, POSIX or Windows (a drive or a UNC
// path), every byte but a few ASCII ones percent-encoded.
std::string m3uUrl(const std::string& hostPath);

#endif  // QUAVRIX_LISTING_FORMATS_H_
