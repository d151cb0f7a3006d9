// The catalogue build run: rewrites the working catalogue from the
// directories that the search mode selects, one record per MP3 file.
#ifndef QUAVRIX_SCAN_LOAD_DATA_H_
#define QUAVRIX_SCAN_LOAD_DATA_H_

#include <cstdint>
#include <string>

#include "catalogue/catalogue_file.h"
#include "catalogue/record.h"
#include "platform/disk/file.h"
#include "scan/run_outcome.h"
#include "scan/search_plan.h"

// What one run carries from directory to directory.
struct BuildRun {
  File* outFile = nullptr;
  uint8_t tempFile[kId3Size] = {};  // the probe's tag buffer
  MusicRecord mp3File = {};         // the one record, refilled per file
  int32_t numRecords = 0;           // written so far, at most kMaxRecords
  bool writeFailed = false;         // the catalogue stopped taking records
  bool full = false;                // a file was left out at kMaxRecords
  int numSearched = 0;              // directories whose files were listed
  int numUnread = 0;                // files that could not be read
  std::string unread;  // one line per directory with what could not be read
  bool quiet = false;  // no screen: scanDirectory prints no no-files line
};

// Searches the current directory for "*.mp3" and appends one record per file
// that can be read, with directory number dirNumber; dirName names it in the
// no-files message. Files that cannot be read, or a directory that cannot
// be listed, are noted in run->unread. Returns the number of records
// written. Stops early when the catalogue is full or a write fails.
int16_t scanDirectory(BuildRun* run, int16_t dirNumber, const char* dirName);

// Tells the disk, from the base directory, which subdirectories the plan
// will search, so that while files come from the disk it reads them ahead.
void announceSearches(const SearchPlan& plan,
                      const char (*subsDir)[kSubNameSize]);

// Asks the disk, from the base directory, to list ahead the two
// directories the plan searches after its `searching`-th (-1: before its
// first), as a search of a few dozen songs is over before the listing of
// the directory after it; each directory is asked for once.
void listAheadAfter(const SearchPlan& plan, const char (*subsDir)[kSubNameSize],
                    int searching);

// Closes the part file and renames it into the catalogue's place (backup)
// when it is whole and still this run's; removes it when it is this run's
// and not put in place. *error: what failed.
RunOutcome finishCatalogue(BuildRun* run, File* outFile,
                           const std::string& part, const std::string& backup,
                           PlatformError* error);

// Menu command 2. Mode 0 does nothing at all. Otherwise a new working
// catalogue for `home` is written with a header naming every subdirectory,
// then searchPlan says what is searched; any other mode writes the header
// only. The new catalogue is written beside the old one and renamed into its
// place when the run ends, so a failed run keeps the old one. Reports a count
// per directory; a catalogue that could not be written (and why), a
// directory that could not be entered, files or directories that could not
// be read, and a full catalogue are said so, and the run then waits for a
// key. When no song was found but folders one level below hold MP3 files,
// a line says how many and what to do. On a terminal the run ends with a
// line that sums it up and waits for a key. Leaves baseDir current.
int16_t loadData(const char* home, int16_t searchBit, int16_t numSubs,
                 const char* baseDir, const char (*subsDir)[kSubNameSize],
                 int16_t numSelect, const int16_t* mySelect);

#endif  // QUAVRIX_SCAN_LOAD_DATA_H_
