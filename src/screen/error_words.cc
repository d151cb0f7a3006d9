/*
 * Turns a platform error into a phrase through one linear search of a constant table. Both public
 * functions share that search and differ only in the column they return. The phrases are string
 * literals, so callers may keep the pointers and must not free them.
 */
#include "screen/error_words.h"

namespace {

struct ErrorWords {
  PlatformError error;
  const char* onScreen;
  // May repeat between rows: a missing file, a missing drive and a non-directory all read "no such
  // file" here, while their screen words differ.
  const char* onCommandLine;
};

// kNone and kOther, and any failure not named here, take the last row.
constexpr ErrorWords kWords[] = {
    {PlatformError::kNotFound, "it is not there any more", "no such file"},
    {PlatformError::kNoDrive, "there is no such drive", "no such file"},
    {PlatformError::kNoAccess, "permission denied", "permission denied"},
    {PlatformError::kReadOnly, "the disk is read-only",
     "read-only file system"},
    {PlatformError::kNotDirectory, "it is not a directory", "no such file"},
    {PlatformError::kNotFile, "it is not a regular file", "not a file"},
    {PlatformError::kNoSpace, "the disk is full",
     "no space left on the device"},
    {PlatformError::kTooLarge, "the file-size limit was reached",
     "file too large"},
    {PlatformError::kNoMemory, "out of memory", "out of memory"},
    {PlatformError::kNoHandles, "too many files are open",
     "too many open files"},
    {PlatformError::kLinkLoop, "its path runs in a loop of symbolic links",
     "too many levels of symbolic links"},
    {PlatformError::kNameTooLong, "its path is longer than the system allows",
     "file name too long"},
    {PlatformError::kBadHandle, "the file is not open", "bad file descriptor"},
    {PlatformError::kOther, "the system reported an error",
     "input/output error"},
};
constexpr int kNumWords = sizeof kWords / sizeof kWords[0];

const ErrorWords& wordsFor(PlatformError error) {
  // Stops short of the last row, which is the answer when nothing matches: of 14 rows, 0 to 12 are
  // compared, and kNone ends at row 13.
  for (int i = 0; i < kNumWords - 1; ++i) {
    if (kWords[i].error == error) return kWords[i];
  }
  // A row added after kOther would become the fallback in its place.
  return kWords[kNumWords - 1];
}

}  // namespace

const char* describeError(PlatformError error) {
  return wordsFor(error).onScreen;
}

const char* commandLineError(PlatformError error) {
  return wordsFor(error).onCommandLine;
}
