// The export: saves a copy of the working catalogue under a typed name.
#ifndef QUAVRIX_APP_SAVE_FILE_H_
#define QUAVRIX_APP_SAVE_FILE_H_

#include <cstdint>

// Asks for a name of at most 8 letters and copies "TEMP.QVX" in the current
// directory byte for byte to that name with ".QVX" appended, replacing any
// file of that name. "exit" returns at once; every other outcome (the copy,
// a refused name, a missing catalogue, a failed copy) ends with a message and
// a wait for one key; a failed copy says which failure it met, leaves no
// partial file and keeps an older file of the name intact. Returns 0.
int16_t saveFile();

#endif  // QUAVRIX_APP_SAVE_FILE_H_
