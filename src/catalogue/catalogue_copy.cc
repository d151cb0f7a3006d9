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

CopyStatus statusOf(PlatformError error) {
  switch (error) {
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

// Copies every byte of `input` into a new file `to`.
CopyStatus copyTo(File* input, const char* to) {
  int32_t size = -1;
  if (input->seek(0, Whence::kEnd)) size = input->tell();
  if (size < 0 || !input->seek(0, Whence::kSet)) {
    return statusOf(input->lastError());
  }
  // A part file left by an interrupted copy, or a link planted in its place,
  // goes first (removing a link never touches its target); the new one is
  // then made afresh, never written through a link.
  disk().remove(to);
  std::unique_ptr<File> output = disk().open(to, OpenMode::kCreateNew);
  if (output == nullptr) return statusOf(disk().lastError());
  char block[4096];
  int64_t copied = 0;
  bool written = true;
  for (size_t n; written && (n = input->read(block, sizeof block)) > 0;) {
    written = output->write(block, n) == n;
    copied += n;
  }
  const bool closed = output->close();
  if (!written || !closed) return statusOf(output->lastError());
  // A read error ends the loop early, like the end of the file: the count
  // tells them apart.
  if (copied != size) return statusOf(input->lastError());
  return CopyStatus::kNone;
}

}  // namespace

CopyStatus copyCatalogue(const char* from, const char* to) {
  std::unique_ptr<File> input = disk().open(from, OpenMode::kRead);
  if (input == nullptr) return CopyStatus::kNoSource;
  const std::string part = partName(to);
  CopyStatus status = copyTo(input.get(), part.c_str());
  input->close();
  if (status == CopyStatus::kNone && !disk().rename(part.c_str(), to)) {
    status = statusOf(disk().lastError());
  }
  if (status != CopyStatus::kNone) disk().remove(part.c_str());
  return status;
}
