/*
 * Boils the flags a build run ends with down to one outcome, then answers from that outcome
 * whether the catalogue was replaced, whether the counts are wiped, and which words close the
 * report. Nothing is kept between calls, and all text is returned for the caller to show.
 */
#include "scan/run_outcome.h"

#include "catalogue/record.h"
#include "screen/error_words.h"

namespace {

constexpr const char* kKept = "\tThe catalogue is as it was before this run.\n";

}  // namespace

RunOutcome runOutcome(bool ownPart, bool writeFailed, bool renamed, bool full) {
  // The order of the tests decides: a part file taken by another run hides a failed write, and a
  // failed write hides the rename that did not happen.
  if (!ownPart) return RunOutcome::kTakenByAnother;
  if (writeFailed) return RunOutcome::kWriteFailed;
  if (!renamed) return RunOutcome::kNotRenamed;
  return full ? RunOutcome::kFull : RunOutcome::kReplaced;
}

bool catalogueReplaced(RunOutcome outcome) {
  return outcome == RunOutcome::kReplaced || outcome == RunOutcome::kFull;
}

bool wipesTheCounts(RunOutcome outcome) {
  // kNotCreated is false here and in catalogueReplaced too, so the two answers are not opposites.
  return outcome == RunOutcome::kWriteFailed ||
         outcome == RunOutcome::kNotRenamed ||
         outcome == RunOutcome::kTakenByAnother;
}

std::string outcomeWords(RunOutcome outcome, const std::string& catalogue,
                         PlatformError error) {
  switch (outcome) {
    case RunOutcome::kReplaced:
      return "";
    case RunOutcome::kFull:
      return "\n\tThe catalogue is full at " + std::to_string(kMaxRecords) +
             " songs: no further files were added.\n";
    case RunOutcome::kNotCreated:
    case RunOutcome::kNotRenamed:
      return "\tThe catalogue " + catalogue +
             " cannot be written: " + describeError(error) + ".\n" + kKept;
    case RunOutcome::kWriteFailed:
      return "\tWriting the catalogue " + catalogue +
             " failed: " + describeError(error) + ".\n" + kKept;
    // Neither error nor kKept goes in, as the other run may change the catalogue.
    case RunOutcome::kTakenByAnother:
      return "\tAnother run began writing the catalogue " + catalogue +
             " meanwhile: this run's catalogue was not kept.\n";
  }
  return "";
}

namespace {

std::string counted(long n, const char* one, const char* many) {
  // Only exactly 1 takes the singular: 0 gives "0 songs".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string runSummary(int32_t numSongs, int numSearched, int numUnread) {
  return "\n\t" + counted(numSongs, "song", "songs") + " catalogued, " +
         counted(numSearched, "directory", "directories") + " searched, " +
         counted(numUnread, "file", "files") + " could not be read.\n";
}
