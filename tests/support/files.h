// Host files for tests: whole files read and written at once, and the DOS
// path by which the program under test sees a host path.
#ifndef QUAVRIX_TESTS_SUPPORT_FILES_H_
#define QUAVRIX_TESTS_SUPPORT_FILES_H_

#include <string>
#include <vector>

// Replaces the file with `bytes`, exactly.
void writeFile(const std::string& path, const std::string& bytes);
// The file's bytes; "" when it cannot be read.
std::string readFile(const std::string& path);
// True when something, even a dangling link, is at `path`.
bool fileExists(const std::string& path);

// "C:" and the host path with backslashes: drive C: is the host's root, so a
// test directory, whose levels are valid 8.3 names, reads as this DOS path.
std::string dosPath(const std::string& host);

// The parts of `text` between `separator`s: one more than there are
// separators, empty parts kept (a listing's lines, a TSV row's fields).
std::vector<std::string> splitOn(const std::string& text, char separator);

#endif  // QUAVRIX_TESTS_SUPPORT_FILES_H_
