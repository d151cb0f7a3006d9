// Text for Windows programs that read the ANSI code page rather than UTF-8,
// as older players read their playlists. POSIX has no such code page: its
// text is UTF-8 throughout, and nothing here changes it.
#ifndef QUAVRIX_PLATFORM_LEGACY_TEXT_H_
#define QUAVRIX_PLATFORM_LEGACY_TEXT_H_

#include <string>

// The host path (UTF-8) such a program can open, in *legacy (UTF-8 still):
// the path itself when the code page holds every character of it, else its
// 8.3 form when it has one that the code page holds. False when neither.
bool legacyHostPath(const std::string& hostPath, std::string* legacy);

#endif  // QUAVRIX_PLATFORM_LEGACY_TEXT_H_
