#include "app/list_paths.h"

#include <memory>
#include <string>

#include "app/one_shot.h"
#include "app/progress_line.h"
#include "catalogue/catalogue_check.h"
#include "listing/list_catalogue.h"
#include "listing/song_fields.h"
#include "platform/console/terminal_text.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"
#include "scan/tree_walk.h"
#include "screen/error_words.h"

namespace {

struct ListRun {
  ListWriter writer;
  ProgressLine progress;
  Output* err = nullptr;
  int32_t numBadFiles = 0;  // songs, or catalogues, that could not be read
  int32_t numBadDirs = 0;
};

void say(ListRun* run, const std::string& line) {
  clearProgress(&run->progress);
  run->err->write(line);
  run->err->flush();
}

// A song's fields but its number. Asks nothing of the disk or the run:
// the walk's helper threads make them.
void fieldsOf(const TreeSong& song, SongFields* out) {
  SongFields& fields = *out;
  describeRecord(song.record, 0, &fields);
  if (song.timeKnown) setPlayTime(song.time, &fields);
  fields.knownDirectory = true;
  fields.directory = listingText(song.dosDir.data(), song.dosDir.size());
  fields.dosPath = song.dosDir;
  if (fields.dosPath.back() != '\\') fields.dosPath += '\\';
  fields.dosPath += song.record.fileName;
  fields.path = song.hostPath;
}

void noteFault(ListRun* run, const TreeFault& fault) {
  ++(fault.isDir ? run->numBadDirs : run->numBadFiles);
  const std::string& name =
      fault.hostPath.empty() ? fault.dosPath : fault.hostPath;
  say(run, "quavrix: " + withoutControls(name) +
               (fault.isDir ? ": directory not read: " : ": not read: ") +
               commandLineError(fault.why) + "\n");
}

// The directory that is now current, at every depth.
void listTree(ListRun* run) {
  startListing(&run->writer);
  TreeWalk walk;
  // Each song's entry is made on the walk's helpers; this thread numbers
  // and writes it.
  walk.prepare = [format = run->writer.format](const TreeSong& song,
                                               std::string* text) {
    SongFields fields;
    fieldsOf(song, &fields);
    *text += songEntry(fields, format);
  };
  walk.onPrepared = [run](std::string_view entry) {
    return writeSongEntry(&run->writer, entry);
  };
  walk.onFault = [run](const TreeFault& fault) { noteFault(run, fault); };
  walkTree(fullDosPath(disk().getDisk(), disk().getCurDir()), walk);
}

void listCatalogueAt(ListRun* run, const std::string& path) {
  CatalogueHeader header;
  CatalogueCheck check;
  std::unique_ptr<File> catalogue =
      openCatalogue(path.c_str(), &header, &check);
  if (!catalogue) {
    ++run->numBadFiles;
    say(run, catalogueFaultText(path, check));
    return;
  }
  listCatalogue(catalogue.get(), header, &run->writer);
  // A read that failed part way cut the catalogue's records short.
  if (run->writer.ok && catalogue->lastError() != PlatformError::kNone) {
    check.fault = CatalogueFault::kCannotRead;
    check.error = catalogue->lastError();
    ++run->numBadFiles;
    say(run, catalogueFaultText(path, check));
  }
}

std::string countOf(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int listPaths(const CommandLine& command, Output* out, Output* err) {
  ListRun run;
  run.err = err;
  run.writer.format = command.format;
  run.writer.out = out;
  startProgress(&run.progress, err, *out);
  run.writer.note = [&run](const std::string& line) { say(&run, line); };
  run.writer.onSong = [&run](int32_t numSongs) {
    showProgress(&run.progress, numSongs);
  };
  // Every PATH is taken from the directory the program started in.
  const std::string home = fullDosPath(disk().getDisk(), disk().getCurDir());
  bool away = false;
  for (const std::string& path : command.paths) {
    if (!run.writer.ok) break;
    if (away && !disk().changeDir(home.c_str())) {
      ++run.numBadDirs;
      say(&run, "quavrix: " + withoutControls(path) + ": the start directory " +
                    withoutControls(home) + " cannot be entered: " +
                    commandLineError(disk().lastError()) + "\n");
      continue;
    }
    away = disk().changeDir(path.c_str());
    if (away) {
      listTree(&run);
    } else if (disk().lastError() == PlatformError::kNoAccess) {
      // A directory that may not be entered (or a path through one): no
      // catalogue to open either.
      ++run.numBadDirs;
      say(&run, "quavrix: " + withoutControls(path) +
                    ": directory not read: permission denied\n");
    } else {
      listCatalogueAt(&run, path);
    }
  }
  const bool written = endListing(&run.writer);
  clearProgress(&run.progress);
  if (!written && !out->readerGone()) {
    say(&run, std::string("quavrix: write error: ") +
                  commandLineError(out->lastError()) + "\n");
    return 1;
  }
  const int32_t numBad = run.numBadFiles + run.numBadDirs;
  // One summing-up line where a listing of many names went on past them.
  if (numBad > 1) {
    std::string line = "quavrix: ";
    if (run.numBadFiles > 0) line += countOf(run.numBadFiles, "file", "files");
    if (run.numBadFiles > 0 && run.numBadDirs > 0) line += " and ";
    if (run.numBadDirs > 0) {
      line += countOf(run.numBadDirs, "directory", "directories");
    }
    say(&run, line + " could not be read\n");
  }
  // Also when the reader went away early: `| head` has its lines.
  return numBad > 0 ? 1 : 0;
}
