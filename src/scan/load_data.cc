#include "scan/load_data.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scan/deeper_songs.h"
#include "scan/probe_file.h"
#include "scan/run_outcome.h"
#include "scan/search_plan.h"
#include "screen/banner.h"
#include "screen/error_words.h"
#include "screen/key_wait.h"

namespace {

constexpr const char* kPattern = "*.mp3";
// The new catalogue is written under this name beside the working one and
// renamed into its place only when the run has gone well, so that a reader
// beside a run always sees a whole catalogue.
constexpr const char* kPartCatalogue = "temp.$$$";
constexpr int kNamesShown = 3;  // unread files named in a directory's line

bool stopped(const BuildRun& run) { return run.writeFailed || run.full; }

// The messages of a run are cleared by the menu as soon as it returns, so a
// run that went wrong waits until its words have been read.
constexpr const char* kPressAnyKey = "\nPress any key to continue...\n";
constexpr const char* kReturnToMenu =
    "\tPress any key to return to the main menu.";

// One line naming what a directory held that could not be read.
void noteUnread(BuildRun* run, const char* dirName, int numUnread,
                const std::string& names, PlatformError why) {
  std::string line = "\tCould not read " + std::to_string(numUnread) +
                     (numUnread == 1 ? " file in " : " files in ") + dirName +
                     " (" + names + "): " + describeError(why) + ".\n";
  run->unread += line;
}

}  // namespace

int16_t scanDirectory(BuildRun* run, int16_t dirNumber, const char* dirName) {
  FindBlock myFile;
  disk().setNextRead(&probeNextRead);
  // The probe's rule holds for the probe's reads alone: other readers of a
  // search's files (a listing reads small ones whole) keep them open.
  disk().setPiecesCover(&probeMissAt);
  struct CoverGuard {
    ~CoverGuard() { disk().setPiecesCover(nullptr); }
  } coverGuard;
  int done = disk().findFirst(kPattern, &myFile);
  if (done != 0) {
    if (myFile.ff_error != PlatformError::kNone) {
      run->unread += std::string("\tCould not list the files in ") + dirName +
                     ": " + describeError(myFile.ff_error) + ".\n";
      return 0;
    }
    ++run->numSearched;
    if (!run->quiet) {
      cputs("\tNo mp3 files found in ");
      cputsTyped(dirName);
      cputs("\n");
    }
    return 0;
  }
  ++run->numSearched;
  int16_t numSongs = 0;
  int numUnread = 0;
  std::string unreadNames;
  PlatformError why = PlatformError::kNone;
  while (done == 0) {
    if (run->numRecords >= kMaxRecords) {
      run->full = true;
      break;
    }
    PlatformError unreadable = PlatformError::kNone;
    ProbeResult result = probeFile(myFile, dirNumber, run->outFile,
                                   run->tempFile, &run->mp3File, &unreadable);
    if (result == ProbeResult::kWriteFailed) {
      run->writeFailed = true;
      break;
    }
    // A file that vanished or cannot be read gets no record and no count,
    // but is named when the run ends.
    if (result == ProbeResult::kWritten) {
      ++numSongs;
      ++run->numRecords;
    } else {
      if (numUnread == 0) why = unreadable;
      if (numUnread < kNamesShown) {
        unreadNames +=
            (numUnread > 0 ? ", " : "") + std::string(myFile.ff_name);
      } else if (numUnread == kNamesShown) {
        unreadNames += ", ...";
      }
      ++numUnread;
    }
    done = disk().findNext(&myFile);
  }
  run->numUnread += numUnread;
  if (numUnread > 0) noteUnread(run, dirName, numUnread, unreadNames, why);
  // The count is shown next: its records are on the disk first.
  if (!run->writeFailed && !run->outFile->flush()) run->writeFailed = true;
  return numSongs;
}

RunOutcome finishCatalogue(BuildRun* run, File* outFile,
                           const std::string& part, const std::string& backup,
                           PlatformError* error) {
  // Another run started here meanwhile removes this run's part file and
  // writes its own under the name: that one is not this run's to rename.
  const bool ownPart = disk().isFileAt(outFile, part.c_str());
  if (!outFile->close()) run->writeFailed = true;
  *error = outFile->lastError();
  bool renamed = false;
  if (!run->writeFailed && ownPart) {
    renamed = disk().rename(part.c_str(), backup.c_str());
    if (!renamed) *error = disk().lastError();
  }
  const RunOutcome outcome =
      runOutcome(ownPart, run->writeFailed, renamed, run->full);
  if (ownPart && !renamed) disk().remove(part.c_str());
  return outcome;
}

void announceSearches(const SearchPlan& plan,
                      const char (*subsDir)[kSubNameSize]) {
  std::vector<std::string> dirs;
  for (int i = 0; i < plan.numDirs; ++i) {
    dirs.emplace_back(subsDir[plan.dirs[i] - 1]);
  }
  disk().willSearch(dirs, kPattern);
}

void listAheadAfter(const SearchPlan& plan, const char (*subsDir)[kSubNameSize],
                    int searching) {
  constexpr int kListedAhead = 2;
  const int from = searching < 0 ? 0 : searching + kListedAhead;
  for (int i = from; i <= searching + kListedAhead && i < plan.numDirs; ++i) {
    disk().listAhead(subsDir[plan.dirs[i] - 1]);
  }
}

namespace {

// Makes the part file with the catalogue's header, and shows the run's first
// screen; says why when the part file cannot be made.
std::unique_ptr<File> startCatalogue(const std::string& part,
                                     const std::string& backup, int16_t numSubs,
                                     const char* baseDir,
                                     const char (*subsDir)[kSubNameSize]) {
  PlatformError createError;
  std::unique_ptr<File> outFile =
      createCatalogue(part.c_str(), numSubs, baseDir, subsDir, &createError);
  console().discardInput();
  printHeader();
  if (!outFile) {
    disk().remove(part.c_str());
    cputs(outcomeWords(RunOutcome::kNotCreated, backup, createError).c_str());
    waitForKey(kPressAnyKey);
  }
  return outFile;
}

// Searches the base directory and then the plan's subdirectories, showing
// each one's count. True when a directory could not be entered.
bool searchPlanned(BuildRun* run, const SearchPlan& plan, const char* baseDir,
                   const char (*subsDir)[kSubNameSize]) {
  // Subdirectory names are relative to the base directory: once it cannot be
  // entered (or re-entered), no name is tried, lest a namesake elsewhere be
  // searched in its place.
  bool inBase = disk().changeDir(baseDir);
  bool trouble = !inBase;
  if (inBase) announceSearches(plan, subsDir);
  int16_t baseSongs = 0;
  // Each directory is listed while the ones before it are searched.
  if (inBase) listAheadAfter(plan, subsDir, -1);
  if (inBase && plan.searchBase) {
    baseSongs = scanDirectory(run, 0, baseDir);
    cputs("\n");
  }
  printHeader();
  // The base directory is the path as the user typed it.
  const PlatformError baseError = disk().lastError();
  cputs("Number of files processed in ");
  cputsTyped(baseDir);
  cprintf(": %d", baseSongs);
  if (!inBase) {
    cputs("\n\tCannot enter ");
    cputsTyped(baseDir);
    cprintf(" (%s): nothing was searched\n", describeError(baseError));
  }

  for (int i = 0; inBase && i < plan.numDirs && !stopped(*run); ++i) {
    const int16_t number = plan.dirs[i];
    const char* name = subsDir[number - 1];
    int16_t numSongs = 0;
    listAheadAfter(plan, subsDir, i);
    if (disk().changeDir(name)) {
      numSongs = scanDirectory(run, number, name);
      inBase = disk().changeDir(baseDir);
    } else {
      const char* why = describeError(disk().lastError());
      cprintf("\tCannot enter %s (%s): it was not searched\n", name, why);
      // Named at the end too, as a directory that may be entered but not
      // listed is: the lines above scroll away in a long run.
      run->unread += std::string("\tCould not list the files in ") + name +
                     ": " + why + ".\n";
      trouble = true;
    }
    cputs("\n");
    cprintf("Found %d files in %s\n", numSongs, name);
  }
  return trouble;
}

// Says how the run ended and, when its catalogue took the old one's place,
// what could not be read. True when there was anything to say.
bool reportOutcome(const BuildRun& run, RunOutcome outcome,
                   const std::string& backup, PlatformError error) {
  if (wipesTheCounts(outcome)) printHeader();
  cputs(outcomeWords(outcome, backup, error).c_str());
  bool trouble = outcome != RunOutcome::kReplaced;
  if (catalogueReplaced(outcome) && !run.unread.empty()) {
    cputs("\n");
    cputs(run.unread.c_str());
    trouble = true;
  }
  return trouble;
}

}  // namespace

int16_t loadData(const char* home, int16_t searchBit, int16_t numSubs,
                 const char* baseDir, const char (*subsDir)[kSubNameSize],
                 int16_t numSelect, const int16_t* mySelect) {
  if (searchBit == 0) return 0;
  const SearchPlan plan = searchPlan(searchBit, numSubs, numSelect, mySelect);
  numSubs = numSubs < 0 ? 0 : (numSubs > kMaxSubs ? kMaxSubs : numSubs);

  const std::string backup = cataloguePath(home, kWorkingCatalogue);
  const std::string part = cataloguePath(home, kPartCatalogue);
  std::unique_ptr<File> outFile =
      startCatalogue(part, backup, numSubs, baseDir, subsDir);
  if (!outFile) return 0;
  BuildRun run;
  run.outFile = outFile.get();
  // Out of memory halfway, the run is given up by an exception: the part
  // file goes with it.
  struct PartGuard {
    const std::string& path;
    ~PartGuard() {
      if (std::uncaught_exceptions() > 0) disk().remove(path.c_str());
    }
  } partGuard{part};

  bool trouble = searchPlanned(&run, plan, baseDir, subsDir);
  PlatformError error = PlatformError::kNone;
  const RunOutcome outcome =
      finishCatalogue(&run, outFile.get(), part, backup, &error);
  if (catalogueReplaced(outcome) && run.numRecords == 0) {
    const int numDeeper = numDeeperFolders(plan, baseDir, subsDir);
    if (numDeeper > 0) cputs(deeperFoldersWords(numDeeper).c_str());
  }
  if (reportOutcome(run, outcome, backup, error)) trouble = true;
  // The menu clears the screen at once: on a terminal the run's end waits
  // to be read. Through a pipe the bytes stay as scripts know them.
  if (console().outputIsTerminal()) {
    const int32_t numSongs = catalogueReplaced(outcome) ? run.numRecords : 0;
    cputs(runSummary(numSongs, run.numSearched, run.numUnread).c_str());
    waitForKey(kReturnToMenu);
  } else if (trouble) {
    waitForKey(kPressAnyKey);
  }
  return 0;
}
