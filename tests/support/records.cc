/*
 * Builds catalogue pieces from fixed or given texts: one tagged record, a directory list made by
 * fillDirList from a filled-in header, and raw bytes with patterned records.
 */
#include "support/records.h"

#include <cstring>
#include <memory>

MusicRecord taggedRecord(const std::string& title) {
  MusicRecord r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.fileName, "SONG.MP3");
  std::memcpy(r.id3Data.tagID, "TAG", 3);
  // Copied by length with no closing 0x00, so a 30-byte title is kept whole; after a shorter one
  // the zeroes from memset remain.
  std::memcpy(r.id3Data.mp3Title, title.data(),
              title.size() < 30 ? title.size() : 30);
  std::memcpy(r.id3Data.mp3Artist, "Artist", 6);
  std::memcpy(r.id3Data.mp3Album, "Album", 5);
  std::memcpy(r.id3Data.mp3Comment, "Comment", 7);
  return r;
}

DirList dirListOf(const std::string& base,
                  const std::vector<std::string>& subs) {
  auto header = std::make_unique<CatalogueHeader>();
  header->numSubs = static_cast<int16_t>(subs.size());
  std::strncpy(header->baseDir, base.c_str(), kBaseDirSize - 1);
  for (size_t k = 0; k < subs.size() && k < kMaxSubs; ++k) {
    std::strncpy(header->subs[k], subs[k].c_str(), kSubNameSize - 1);
  }
  DirList dirs;
  fillDirList(*header, &dirs);
  return dirs;
}

std::string everyByteCatalogue(size_t numRecords) {
  std::string bytes("\x02\x00C:\\MUSIC\0ROCK\0POP\0", 19);
  for (size_t i = 0; i < numRecords * kRecordSize; ++i) {
    // 31 is odd, so 256 successive steps reach each byte value once; i = 9 gives 279 - 256 = 23.
    bytes += static_cast<char>(i * 31 % 256);
  }
  return bytes;
}
