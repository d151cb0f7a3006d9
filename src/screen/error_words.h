// The words that tell the user which failure the platform met.
#ifndef QUAVRIX_SCREEN_ERROR_WORDS_H_
#define QUAVRIX_SCREEN_ERROR_WORDS_H_

#include "platform/disk/error.h"

// A short phrase without a capital or a full stop, such as "the disk is
// full" or "permission denied", to follow a colon.
const char* describeError(PlatformError error);

#endif  // QUAVRIX_SCREEN_ERROR_WORDS_H_
