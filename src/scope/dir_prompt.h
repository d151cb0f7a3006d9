// The directory prompt: asks for the base directory to search, makes it
// current and asks for confirmation.
#ifndef QUAVRIX_SCOPE_DIR_PROMPT_H_
#define QUAVRIX_SCOPE_DIR_PROMPT_H_

#include <cstdint>

// Loops until the user confirms a directory or types "exit". The first word
// typed is the path; when it is not found and more follows on its line, the
// whole line (less its trailing blanks) is tried, for a name with blanks. A
// line that is one path in double or single quotes (as pasted) is that path.
// On confirmation `dirInfo` (kBaseDirSize bytes) holds the path as typed, or
// for a relative path, a path with blanks or one longer than dirInfo holds,
// the absolute DOS path of 8.3 names of the directory it named; that path
// must fit. The directory is then current. After "exit" `dirInfo` is empty.
// `home` is only shown. Returns 0.
int16_t getDirInfo(char* dirInfo, const char* home);

#endif  // QUAVRIX_SCOPE_DIR_PROMPT_H_
