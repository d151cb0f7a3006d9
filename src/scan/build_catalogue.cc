#include "scan/build_catalogue.h"

#include <exception>
#include <memory>

#include "platform/platform.h"
#include "scan/load_data.h"
#include "scan/search_plan.h"

void buildCatalogue(const char* target, const char* part, int16_t searchBit,
                    int16_t numSubs, const char* baseDir,
                    const char (*subsDir)[kSubNameSize], BuildResult* result) {
  *result = BuildResult();
  const SearchPlan plan = searchPlan(searchBit, numSubs, 0, nullptr);
  numSubs = numSubs < 0 ? 0 : (numSubs > kMaxSubs ? kMaxSubs : numSubs);
  std::unique_ptr<File> outFile =
      createCatalogue(part, numSubs, baseDir, subsDir, &result->error);
  if (!outFile) {
    disk().remove(part);
    result->outcome = RunOutcome::kNotCreated;
    return;
  }
  BuildRun run;
  run.quiet = true;
  run.outFile = outFile.get();
  // Out of memory halfway, the run is given up by an exception: the part
  // file goes with it.
  struct PartGuard {
    const char* path;
    ~PartGuard() {
      if (std::uncaught_exceptions() > 0) disk().remove(path);
    }
  } partGuard{part};

  // As in the menus' run: once the base cannot be entered (or re-entered),
  // no subdirectory name is tried, lest a namesake elsewhere be searched.
  bool inBase = disk().changeDir(baseDir);
  if (inBase) announceSearches(plan, subsDir);
  // Each directory is listed while the ones before it are searched.
  if (inBase) listAheadAfter(plan, subsDir, -1);
  if (!inBase) {
    result->counts.push_back({baseDir, 0, false, disk().lastError()});
  } else if (plan.searchBase) {
    result->counts.push_back({baseDir, scanDirectory(&run, 0, baseDir)});
  }
  for (int i = 0; inBase && i < plan.numDirs; ++i) {
    if (run.writeFailed || run.full) break;
    const int16_t number = plan.dirs[i];
    const char* name = subsDir[number - 1];
    listAheadAfter(plan, subsDir, i);
    if (disk().changeDir(name)) {
      result->counts.push_back({name, scanDirectory(&run, number, name)});
      inBase = disk().changeDir(baseDir);
    } else {
      result->counts.push_back({name, 0, false, disk().lastError()});
    }
  }
  result->numRecords = run.numRecords;
  result->unread = run.unread;
  result->outcome =
      finishCatalogue(&run, outFile.get(), part, target, &result->error);
}
