// Catalogue pieces that tests build by hand: a record with a real tag, the
// directory list of a header, and a whole catalogue file of every byte.
#ifndef QUAVRIX_TESTS_SUPPORT_RECORDS_H_
#define QUAVRIX_TESTS_SUPPORT_RECORDS_H_

#include <string>
#include <vector>

#include "catalogue/dir_list.h"
#include "catalogue/record.h"

// SONG.MP3 with a real tag: the title `title` (up to 30 bytes), artist
// "Artist", album "Album", comment "Comment"; every other byte 0.
MusicRecord taggedRecord(const std::string& title);

// The directory list of a header naming `base` and the subdirectories
// `subs`, as the browser builds it.
DirList dirListOf(const std::string& base,
                  const std::vector<std::string>& subs);

// A catalogue file's bytes: a header naming C:\MUSIC, ROCK and POP, then
// numRecords records holding every byte value in turn, 0x1A and CR LF among
// them, so that a copy that changes or drops a byte shows it.
std::string everyByteCatalogue(size_t numRecords);

#endif  // QUAVRIX_TESTS_SUPPORT_RECORDS_H_
