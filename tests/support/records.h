// Catalogue pieces that tests build by hand: a record with a real tag, and
// the directory list of a header.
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

#endif  // QUAVRIX_TESTS_SUPPORT_RECORDS_H_
