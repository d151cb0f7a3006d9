// How a build run ended, and the words that close its report.
#ifndef QUAVRIX_SCAN_RUN_OUTCOME_H_
#define QUAVRIX_SCAN_RUN_OUTCOME_H_

#include <cstdint>
#include <string>

#include "platform/disk/error.h"

enum class RunOutcome {
  kReplaced,        // the new catalogue took the old one's place
  kFull,            // so did it, but files were left out at kMaxRecords
  kNotCreated,      // its part file could not be made
  kWriteFailed,     // a write or the part file's close failed
  kNotRenamed,      // whole, but it could not take the old one's place
  kTakenByAnother,  // another run took the part file's name meanwhile
};

// The outcome of a run whose part file was made: ownPart, the part file
// still this run's; writeFailed, a write or its close failed; renamed, it
// took the old catalogue's place; full, a file was left out.
RunOutcome runOutcome(bool ownPart, bool writeFailed, bool renamed, bool full);

// True when the new catalogue is the working one now.
bool catalogueReplaced(RunOutcome outcome);
// True when the counts on the screen are wiped before the words: none of
// them stands for a catalogue on the disk.
bool wipesTheCounts(RunOutcome outcome);
// The words that close the report (empty when all went well); catalogue is
// the working catalogue's path, error what failed.
std::string outcomeWords(RunOutcome outcome, const std::string& catalogue,
                         PlatformError error);

// The line that sums a run up on a terminal: the songs in the new
// catalogue, the directories searched, the files that could not be read.
std::string runSummary(int32_t numSongs, int numSearched, int numUnread);

#endif  // QUAVRIX_SCAN_RUN_OUTCOME_H_
