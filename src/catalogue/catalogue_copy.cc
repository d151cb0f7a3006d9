#include "catalogue/catalogue_copy.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace {

constexpr const char* kPartExtension = ".$$$";

// `to` with its extension, if it has one, replaced by ".$$$".
std::string partName(const char* to) {
  std::string name = to;
  const size_t dot = name.find_last_of('.');
  const size_t level = name.find_last_of("\\:");
  if (dot != std::string::npos && (level == std::string::npos || dot > level)) {
    name.resize(dot);
  }
  return name + kPartExtension;
}

// A failure the platform could not name is still a failure.
PlatformError failure(PlatformError error) {
  return error == PlatformError::kNone ? PlatformError::kOther : error;
}

CopyStatus statusOf(PlatformError error) {
  switch (error) {
    case PlatformError::kNone:
      return CopyStatus::kNone;
    case PlatformError::kNoSpace:
    case PlatformError::kTooLarge:
      return CopyStatus::kNoSpace;
    case PlatformError::kNoAccess:
    case PlatformError::kReadOnly:
      return CopyStatus::kNoAccess;
    default:
      return CopyStatus::kOther;
  }
}

// Copies every byte of `input` into a new file `to`; what went wrong, or
// kNone.
PlatformError copyTo(File* input, const char* to) {
  int32_t size = -1;
  if (input->seek(0, Whence::kEnd)) size = input->tell();
  if (size < 0 || !input->seek(0, Whence::kSet)) {
    return failure(input->lastError());
  }
  // A part file left by an interrupted copy, or a link planted in its place,
  // goes first (removing a link never touches its target); the new one is
  // then made afresh, never written through a link.
  disk().remove(to);
  std::unique_ptr<File> output = disk().open(to, OpenMode::kCreateNew);
  if (output == nullptr) return failure(disk().lastError());
  char block[4096];
  int64_t copied = 0;
  bool written = true;
  for (size_t n; written && (n = input->read(block, sizeof block)) > 0;) {
    written = output->write(block, n) == n;
    copied += n;
  }
  const bool closed = output->close();
  if (!written || !closed) return failure(output->lastError());
  // A read error ends the loop early, like the end of the file: the count
  // tells them apart.
  if (copied != size) return failure(input->lastError());
  return PlatformError::kNone;
}

}  // namespace

CopyStatus copyCatalogue(const char* from, const char* to, PlatformError* why) {
  std::unique_ptr<File> input = disk().open(from, OpenMode::kRead);
  if (input == nullptr) {
    if (why != nullptr) *why = failure(disk().lastError());
    return CopyStatus::kNoSource;
  }
  const std::string part = partName(to);
  PlatformError error = copyTo(input.get(), part.c_str());
  input->close();
  if (error == PlatformError::kNone && !disk().rename(part.c_str(), to)) {
    error = failure(disk().lastError());
  }
  if (error != PlatformError::kNone) disk().remove(part.c_str());
  if (why != nullptr) *why = error;
  return statusOf(error);
}
