// Picking the directories to search one by one.
#ifndef QUAVRIX_SCOPE_DIR_SELECTION_H_
#define QUAVRIX_SCOPE_DIR_SELECTION_H_

#include <cstdint>

#include "catalogue/catalogue_file.h"

// Lets the user pick directories by number until 0 or until `numSubs` are
// picked, storing each as 0 (the base directory) or k (the k-th name of
// `subsDir`) in `mySelect`, none twice. Shows the picks, waits for a key and
// returns their count.
int16_t chooseDirs(int16_t numSubs, const char* baseDir,
                   const char (*subsDir)[kSubNameSize], int16_t* mySelect);

#endif  // QUAVRIX_SCOPE_DIR_SELECTION_H_
