// Test support for the browser: catalogues built byte by byte in memory, and
// a reader of the list screen's lines.
#ifndef QUAVRIX_TESTS_SUPPORT_TEST_CATALOGUE_H_
#define QUAVRIX_TESTS_SUPPORT_TEST_CATALOGUE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/record.h"

// Song n of a test catalogue: "Artist n", "Title n", file SONGn.MP3 in the
// base directory, an MPEG-1 Layer III 128 kbit/s header.
MusicRecord songRecord(int n);

// A catalogue file's bytes: the count, the base directory and the
// subdirectory names each with its 0x00, then the records.
std::string catalogueBytes(const std::string& baseDir,
                           const std::vector<std::string>& subs,
                           const std::vector<MusicRecord>& records);
// Writes a host file that a build run makes this record of (its frame
// header first, its tag block last) and gives the record the file's size,
// time and frame offset, so that the detail screen hands it to the player.
void writeSongFile(const std::string& hostPath, MusicRecord* record);

// The same with songs 1 to numSongs.
std::string songCatalogue(int numSongs);

// The list screen's page as "first-last" ("" with no lines), checking every
// line against songRecord's texts; "bad line: ..." when one does not match.
std::string shownPage(const std::string& screen);

#endif  // QUAVRIX_TESTS_SUPPORT_TEST_CATALOGUE_H_
