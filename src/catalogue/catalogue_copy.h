// A saved copy of a catalogue, made so that a failure never leaves half a
// file under the copy's name.
#ifndef QUAVRIX_CATALOGUE_CATALOGUE_COPY_H_
#define QUAVRIX_CATALOGUE_CATALOGUE_COPY_H_

#include "platform/disk/error.h"

// Which failure ended a copy.
enum class CopyStatus {
  kNone,      // the copy was made
  kNoSource,  // the catalogue to copy could not be opened for reading
  kNoSpace,   // the disk, or the limit on a file's size, is full
  kNoAccess,  // the copy may not be written: permission, read-only disk
  kOther,     // anything else the platform could not tell apart
};

// Copies the file `from` byte for byte to `to` (DOS paths), replacing any
// file of that name. The bytes go to a part file first, named like `to` with
// the extension ".$$$", which is renamed into place only when it is whole;
// a failed copy removes it and leaves an older `to` as it was. A file or
// link already of the part's name is removed first, and the part is created
// new, so nothing is ever written through a link; a signal that ends the
// program removes it too. `to` must not itself end in ".$$$", nor be
// `from`. *why, if given, receives the platform's own word for the failure
// (kNone for a copy made), finer than the status: it tells read-only from
// permission, for one.
CopyStatus copyCatalogue(const char* from, const char* to,
                         PlatformError* why = nullptr);

#endif  // QUAVRIX_CATALOGUE_CATALOGUE_COPY_H_
