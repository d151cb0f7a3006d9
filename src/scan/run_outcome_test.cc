#include "scan/run_outcome.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kCatalogue = "C:\\MUSIC\\temp.qvx";

}  // namespace

// Every way a run that made its part file can end, the one outcome each
// gives, and the report's closing words for it.
TEST(RunOutcome, EachEndingHasOneOutcomeAndItsWords) {
  struct Case {
    bool ownPart, writeFailed, renamed, full;
    RunOutcome outcome;
    bool replaced, wipes;
    PlatformError error;
    const char* words;
  };
  const Case cases[] = {
      {true, false, true, false, RunOutcome::kReplaced, true, false,
       PlatformError::kNone, ""},
      {true, false, true, true, RunOutcome::kFull, true, false,
       PlatformError::kNone,
       "\n\tThe catalogue is full at 32767 songs: no further files were "
       "added.\n"},
      {true, true, false, false, RunOutcome::kWriteFailed, false, true,
       PlatformError::kNoSpace,
       "\tWriting the catalogue C:\\MUSIC\\temp.qvx failed: the disk is "
       "full.\n\tThe catalogue is as it was before this run.\n"},
      // A full catalogue whose close failed is a failed write.
      {true, true, false, true, RunOutcome::kWriteFailed, false, true,
       PlatformError::kTooLarge,
       "\tWriting the catalogue C:\\MUSIC\\temp.qvx failed: the file-size "
       "limit was reached.\n\tThe catalogue is as it was before this run.\n"},
      {true, false, false, false, RunOutcome::kNotRenamed, false, true,
       PlatformError::kNoAccess,
       "\tThe catalogue C:\\MUSIC\\temp.qvx cannot be written: permission "
       "denied.\n\tThe catalogue is as it was before this run.\n"},
      // Another run's part file: whatever else went wrong, not this run's.
      {false, false, false, false, RunOutcome::kTakenByAnother, false, true,
       PlatformError::kNone,
       "\tAnother run began writing the catalogue C:\\MUSIC\\temp.qvx "
       "meanwhile: this run's catalogue was not kept.\n"},
      {false, true, false, true, RunOutcome::kTakenByAnother, false, true,
       PlatformError::kNoSpace,
       "\tAnother run began writing the catalogue C:\\MUSIC\\temp.qvx "
       "meanwhile: this run's catalogue was not kept.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const RunOutcome outcome =
        runOutcome(c.ownPart, c.writeFailed, c.renamed, c.full);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(catalogueReplaced(outcome), c.replaced);
    EXPECT_EQ(wipesTheCounts(outcome), c.wipes);
    EXPECT_EQ(outcomeWords(outcome, kCatalogue, c.error), c.words);
  }
}

// A part file that cannot be made: said on the run's first screen, which
// has no counts to wipe.
TEST(RunOutcome, APartFileThatCannotBeMadeIsSaidWithTheOldCatalogueKept) {
  EXPECT_FALSE(catalogueReplaced(RunOutcome::kNotCreated));
  EXPECT_FALSE(wipesTheCounts(RunOutcome::kNotCreated));
  EXPECT_EQ(outcomeWords(RunOutcome::kNotCreated, kCatalogue,
                         PlatformError::kReadOnly),
            "\tThe catalogue C:\\MUSIC\\temp.qvx cannot be written: the disk "
            "is read-only.\n\tThe catalogue is as it was before this run.\n");
}

TEST(RunSummary, CountsInOneLine) {
  EXPECT_EQ(runSummary(12, 3, 2),
            "\n\t12 songs catalogued, 3 directories searched, 2 files could "
            "not be read.\n");
  EXPECT_EQ(runSummary(1, 1, 1),
            "\n\t1 song catalogued, 1 directory searched, 1 file could not "
            "be read.\n");
  EXPECT_EQ(runSummary(0, 0, 0),
            "\n\t0 songs catalogued, 0 directories searched, 0 files could "
            "not be read.\n");
}
