// Opening a catalogue that the user names, with the checks that tell a
// catalogue from any other file, so that a wrong file gets a clear word
// instead of a screen of nonsense.
#ifndef QUAVRIX_CATALOGUE_CATALOGUE_CHECK_H_
#define QUAVRIX_CATALOGUE_CATALOGUE_CHECK_H_

#include <cstdint>
#include <memory>

#include "catalogue/catalogue_file.h"
#include "platform/disk/error.h"
#include "platform/disk/file.h"

enum class CatalogueFault {
  kNone,
  kCannotOpen,    // error says why
  kCannotRead,    // a read failed; error says why
  kNoHeader,      // shorter than the 2-byte count
  kBadCount,      // a count below 0 or above 100
  kUnterminated,  // a name runs to the end of the file without its 0x00
};

struct CatalogueCheck {
  CatalogueFault fault = CatalogueFault::kNone;
  PlatformError error = PlatformError::kNone;
  int16_t count = 0;  // the header's count, for kBadCount
};

// Opens the DOS path `path` for reading through the installed Disk and checks
// the header: a count of 0 to 100, then that many names and the base
// directory, each ended by its 0x00. Then reads the header as the browser
// does and leaves the position at the first record. nullptr, with *check
// saying why, when the file cannot be opened or is no catalogue.
std::unique_ptr<File> openCatalogue(const char* path, CatalogueHeader* header,
                                    CatalogueCheck* check);

#endif  // QUAVRIX_CATALOGUE_CATALOGUE_CHECK_H_
