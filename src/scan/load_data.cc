#include "scan/load_data.h"

#include <memory>

#include "platform/platform.h"
#include "scan/probe_file.h"
#include "screen/banner.h"
#include "screen/key_wait.h"

namespace {

constexpr const char* kPattern = "*.mp3";

int16_t clampCount(int16_t n) {
  return n < 0 ? 0 : (n > kMaxSubs ? static_cast<int16_t>(kMaxSubs) : n);
}

bool stopped(const BuildRun& run) { return run.writeFailed || run.full; }

// The messages of a run are cleared by the menu as soon as it returns, so a
// run that went wrong waits until its words have been read.
constexpr const char* kPressAnyKey = "\nPress any key to continue...\n";

}  // namespace

int16_t scanDirectory(BuildRun* run, int16_t dirNumber, const char* dirName) {
  FindBlock myFile;
  int done = disk().findFirst(kPattern, &myFile);
  if (done != 0) {
    cprintf("\tNo mp3 files found in %s\n", dirName);
    return 0;
  }
  int16_t numSongs = 0;
  while (done == 0) {
    if (run->numRecords >= kMaxRecords) {
      run->full = true;
      break;
    }
    ProbeResult result = probeFile(myFile, dirNumber, run->outFile,
                                   run->tempFile, &run->mp3File);
    if (result == ProbeResult::kWriteFailed) {
      run->writeFailed = true;
      break;
    }
    // A file that vanished or cannot be read gets no record and no count.
    if (result == ProbeResult::kWritten) {
      ++numSongs;
      ++run->numRecords;
    }
    done = disk().findNext(&myFile);
  }
  // The count is shown next: its records are on the disk first.
  if (!run->writeFailed && !run->outFile->flush()) run->writeFailed = true;
  return numSongs;
}

int16_t loadData(const char* home, int16_t searchBit, int16_t numSubs,
                 const char* baseDir, const char (*subsDir)[kSubNameSize],
                 int16_t numSelect, const int16_t* mySelect) {
  numSubs = clampCount(numSubs);
  numSelect = clampCount(numSelect);
  bool searchBase = false;
  for (int i = 0; i < numSelect; ++i) {
    if (mySelect[i] == 0) searchBase = true;
  }
  if (searchBit == 0) return 0;

  BuildRun run;
  const std::string backup = cataloguePath(home, kWorkingCatalogue);
  std::unique_ptr<File> outFile =
      createCatalogue(backup.c_str(), numSubs, baseDir, subsDir);
  console().discardInput();
  printHeader();
  if (!outFile) {
    cprintf(
        "\tThe catalogue %s cannot be written, so nothing was "
        "catalogued.\n",
        backup.c_str());
    waitForKey(kPressAnyKey);
    return 0;
  }
  run.outFile = outFile.get();

  // Subdirectory names are relative to the base directory: once it cannot be
  // entered (or re-entered), no name is tried, lest a namesake elsewhere be
  // searched in its place.
  bool inBase = disk().changeDir(baseDir);
  bool trouble = !inBase;
  int16_t baseSongs = 0;
  if (inBase &&
      (searchBit == 1 || searchBit == 2 || (searchBit == 4 && searchBase))) {
    baseSongs = scanDirectory(&run, 0, baseDir);
    cputs("\n");
  }
  printHeader();
  cprintf("Number of files processed in %s: %d", baseDir, baseSongs);
  if (!inBase) cprintf("\n\tCannot enter %s: nothing was searched\n", baseDir);

  auto searchSub = [&](int16_t number) {
    const char* name = subsDir[number - 1];
    int16_t numSongs = 0;
    if (inBase && disk().changeDir(name)) {
      numSongs = scanDirectory(&run, number, name);
      inBase = disk().changeDir(baseDir);
    } else {
      cprintf("\tCannot enter %s: it was not searched\n", name);
      trouble = true;
    }
    cputs("\n");
    cprintf("Found %d files in %s\n", numSongs, name);
  };
  const bool searchable = inBase;
  if (searchable && (searchBit == 1 || searchBit == 3)) {
    for (int i = 0; i < numSubs && !stopped(run); ++i) {
      searchSub(static_cast<int16_t>(i + 1));
    }
  }
  if (inBase) inBase = disk().changeDir(baseDir);
  if (searchable && searchBit == 4) {
    for (int i = 0; i < numSelect && !stopped(run); ++i) {
      int16_t k = mySelect[i];
      // 0 is the base pass's; anything else outside the table names nothing.
      if (k < 1 || k > numSubs) continue;
      searchSub(k);
    }
  }

  if (!outFile->close()) run.writeFailed = true;
  if (run.writeFailed) {
    // Wipe the counts: none of them stands for a catalogue on the disk.
    printHeader();
    cprintf(
        "\tWriting the catalogue %s failed: the disk may be full or "
        "read-only.\n\tThe catalogue is incomplete.\n",
        backup.c_str());
    trouble = true;
  } else if (run.full) {
    cprintf(
        "\n\tThe catalogue is full at %d songs: no further files were "
        "added.\n",
        kMaxRecords);
    trouble = true;
  }
  if (trouble) waitForKey(kPressAnyKey);
  return 0;
}
