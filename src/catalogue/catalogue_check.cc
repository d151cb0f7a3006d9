/*
 * Passes a named file through two readings of its header. The first walks the raw bytes and
 * settles whether they can be a catalogue; the second, made only when no fault was found, seeks
 * back to the start and fills the header struct. The open file goes to the caller only when both
 * succeed.
 */
#include "catalogue/catalogue_check.h"

#include "platform/platform.h"

namespace {

CatalogueFault checkHeader(File* file, int16_t* count) {
  uint8_t bytes[2];
  if (file->read(bytes, 2) != 2) return CatalogueFault::kNoHeader;
  *count = static_cast<int16_t>(getLe16(bytes));
  if (*count < 0 || *count > kMaxSubs) return CatalogueFault::kBadCount;
  // The base directory precedes the names, so a count of 1 needs two terminators and a count of 0
  // still needs one.
  for (int k = 0; k <= *count; ++k) {
    int c;
    while ((c = file->getc()) > 0) {
    }
    if (c < 0) return CatalogueFault::kUnterminated;
  }
  return CatalogueFault::kNone;
}

}  // namespace

std::unique_ptr<File> openCatalogue(const char* path, CatalogueHeader* header,
                                    CatalogueCheck* check) {
  *check = CatalogueCheck();
  std::unique_ptr<File> file = disk().open(path, OpenMode::kRead);
  if (!file) {
    check->fault = CatalogueFault::kCannotOpen;
    check->error = disk().lastError();
    return nullptr;
  }
  check->fault = checkHeader(file.get(), &check->count);
  // A failed read looks like an early end: tell the two apart.
  if (file->lastError() != PlatformError::kNone) {
    check->fault = CatalogueFault::kCannotRead;
    check->error = file->lastError();
  }
  if (check->fault != CatalogueFault::kNone) return nullptr;
  if (!readCatalogueHeader(file.get(), header)) {
    check->fault = CatalogueFault::kCannotRead;
    // The header read can fail with no platform error, and kCannotRead must still carry one.
    check->error = file->lastError() != PlatformError::kNone
                       ? file->lastError()
                       : PlatformError::kOther;
    return nullptr;
  }
  return file;
}
