// The words that tell the user which failure the platform met: one table,
// with the screens' words and the command line's side by side.
#ifndef QUAVRIX_SCREEN_ERROR_WORDS_H_
#define QUAVRIX_SCREEN_ERROR_WORDS_H_

#include "platform/disk/error.h"

// A short phrase without a capital or a full stop, such as "the disk is
// full" or "permission denied", to follow a colon.
const char* describeError(PlatformError error);
// The same failure in the words of the system's own tools, such as "no such
// file" or "permission denied", for the command line's messages.
const char* commandLineError(PlatformError error);

#endif  // QUAVRIX_SCREEN_ERROR_WORDS_H_
