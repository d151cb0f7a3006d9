/*
 * Builds the path in the caller's fixed buffer, one bounds-checked piece at a time, and empties
 * the buffer again if a piece is refused.
 */
#include "catalogue/song_path.h"

#include <cstring>

namespace {

// Appends text to the path, or refuses when it would not fit.
bool appendPiece(char* path, size_t* length, const char* text, size_t n) {
  // Equality is refused too, which keeps a byte for the terminator: an 80-byte buffer takes at
  // most 79 characters.
  if (*length + n >= kFullPathSize) return false;
  std::memcpy(path + *length, text, n);
  *length += n;
  path[*length] = '\0';
  return true;
}

bool appendText(char* path, size_t* length, const char* text) {
  return appendPiece(path, length, text, std::strlen(text));
}

}  // namespace

bool buildSongPath(const DirList& dirs, const MusicRecord& record,
                   char fullPath[kFullPathSize]) {
  fullPath[0] = '\0';
  const char* base = dirName(dirs, 0);
  const char* sub = dirName(dirs, record.subDir);
  if (base == nullptr || sub == nullptr) return false;
  size_t length = 0;
  bool ok = appendText(fullPath, &length, base) &&
            appendText(fullPath, &length, "\\");
  if (ok && record.subDir != 0) {
    ok = appendText(fullPath, &length, sub) &&
         appendText(fullPath, &length, "\\");
  }
  // The name may fill its field with no terminator, so strnlen bounds the scan.
  ok = ok && appendPiece(fullPath, &length, record.fileName,
                         strnlen(record.fileName, kFileNameSize));
  if (!ok) fullPath[0] = '\0';
  return ok;
}
