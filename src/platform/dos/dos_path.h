// DOS path text taken apart, and DOS wildcard patterns. Pure functions.
#ifndef QUAVRIX_PLATFORM_DOS_DOS_PATH_H_
#define QUAVRIX_PLATFORM_DOS_DOS_PATH_H_

#include <string>
#include <string_view>
#include <vector>

struct DosPath {
  char drive = 0;         // upper-case letter of an "X:" prefix, 0 if none
  bool absolute = false;  // starts with a separator: from the drive's root
  std::vector<std::string> levels;  // "." and ".." kept; empty levels dropped
};

// '\' and '/' both separate levels and repeats are tolerated. False for an
// empty path (a bare "X:" is not empty: it names the drive's current
// directory).
bool parseDosPath(std::string_view text, DosPath* path);

// A DOS pattern against an 8.3 name, case ignored: '?' is any one character,
// '*' any run of them; a pattern ending in ".*" also takes a name without an
// extension, as "*.*" takes every name.
bool matchDosPattern(std::string_view pattern, std::string_view name);

// A pattern taken apart once for a search over many names: "*" and then
// plain characters, as in "*.MP3", compares only the end of a name.
struct DosPattern {
  std::string text;
  bool suffixOnly = false;
  std::string suffix;  // what follows the "*", when suffixOnly
};

DosPattern compileDosPattern(std::string_view pattern);
// The same answer as matchDosPattern(pattern.text, name).
bool matchDosPattern(const DosPattern& pattern, std::string_view name);

// The full DOS path of a drive's current directory, from the drive's number
// (A is 0) and the directory as the disk reports it (no drive, no leading
// '\', empty at the root): "C:\" at a root, else with no '\' at the end.
std::string fullDosPath(int drive, std::string_view curDir);

#endif  // QUAVRIX_PLATFORM_DOS_DOS_PATH_H_
