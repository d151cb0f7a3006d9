// The directory prompt: asks for the base directory to search, makes it
// current and asks for confirmation.
#ifndef QUAVRIX_SCOPE_DIR_PROMPT_H_
#define QUAVRIX_SCOPE_DIR_PROMPT_H_

#include <cstdint>

// Loops until the user confirms a directory or types "exit". The first word
// typed is the path; when it is not found and more follows on its line, the
// whole line (less its trailing blanks) is tried, for a name with blanks. On
// confirmation `dirInfo` (kBaseDirSize bytes) holds the path as typed, or for
// a relative path or a whole line the absolute DOS path of 8.3 names of the
// directory it named, and that directory is current. After "exit" `dirInfo`
// is empty. `home` is only shown. Returns 0.
int16_t getDirInfo(char* dirInfo, const char* home);

#endif  // QUAVRIX_SCOPE_DIR_PROMPT_H_
