#include "app/build_command.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/one_shot.h"
#include "catalogue/catalogue_check.h"
#include "catalogue/catalogue_file.h"
#include "platform/console/terminal_text.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"
#include "scan/build_catalogue.h"
#include "scope/subdir_table.h"
#include "screen/error_words.h"

namespace {

constexpr size_t kMaxBaseDir = kBaseDirSize - 1;

void say(Output* err, const std::string& line) {
  err->write("quavrix: " + line + "\n");
  err->flush();
}

// Screen text as lines of their own: tabs and blank lines dropped, control
// bytes shown as '?'.
void sayLines(Output* err, const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line.erase(0, std::min(line.size(), line.find_first_not_of('\t')));
    if (!line.empty()) say(err, withoutControls(line));
    start = end + 1;
  }
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isRelative(const std::string& path) {
  size_t at = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  return at >= path.size() || !isSeparator(path[at]);
}

std::string currentDir() {
  return fullDosPath(disk().getDisk(), disk().getCurDir());
}

// The base directory as the directory prompt keeps it for a path typed there
// that named the directory now current: as typed when it is absolute and a
// header can hold it (no white space, 49 characters at most); otherwise the
// full DOS path of 8.3 names, which then must fit. Empty when neither does.
std::string keptBaseDir(const std::string& typed) {
  const bool plain = !isRelative(typed) && typed.size() <= kMaxBaseDir &&
                     std::none_of(typed.begin(), typed.end(), [](char c) {
                       return c == ' ' || (c >= '\t' && c <= '\r');
                     });
  if (plain) return typed;
  const std::string full = currentDir();
  return full.size() <= kMaxBaseDir ? full : std::string();
}

// A path taken from the start directory `home`, as a path that stays true
// wherever the run goes.
std::string fromHome(const std::string& home, const std::string& path) {
  return isRelative(path) ? cataloguePath(home.c_str(), path.c_str()) : path;
}

// The last level's extension starts at the returned position; npos for none.
size_t extensionAt(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return std::string::npos;
  }
  // A name that only begins with a dot has no extension.
  if (dot == 0 || isSeparator(path[dot - 1])) return std::string::npos;
  return dot;
}

std::string partOf(const std::string& target) {
  return target.substr(0, extensionAt(target)) + ".$$$";
}

std::string countText(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Enters the directory typed and works out what the prompt would keep. 0, or
// the status to end with after saying why.
int enterBaseDir(const std::string& typed, std::string* kept, Output* err) {
  if (!disk().changeDir(typed.c_str())) {
    const PlatformError why = disk().lastError();
    say(err, withoutControls(typed) + ": " +
                 (why == PlatformError::kNotDirectory ? "not a directory"
                  : why == PlatformError::kNotFound   ? "no such directory"
                                                      : commandLineError(why)));
    return 2;
  }
  *kept = keptBaseDir(typed);
  if (kept->empty()) {
    say(err, withoutControls(typed) + ": its path " +
                 withoutControls(currentDir()) + " has " +
                 std::to_string(currentDir().size()) +
                 " characters; a catalogue keeps at most 49");
    return 2;
  }
  return 0;
}

// One catalogue: `shownName` is how the messages name it.
int buildOne(const std::string& typed, int16_t mode, const std::string& target,
             const std::string& shownName, Output* err) {
  std::string kept;
  if (int status = enterBaseDir(typed, &kept, err)) return status;
  char subs[kMaxSubs][kSubNameSize] = {};
  const int16_t numSubs = getSubs(kept.c_str(), subs);
  BuildResult result;
  buildCatalogue(target.c_str(), partOf(target).c_str(), mode, numSubs,
                 kept.c_str(), subs, &result);
  const std::string name = withoutControls(shownName);
  if (result.outcome == RunOutcome::kNotCreated) {
    say(err, name + ": cannot be written: " + commandLineError(result.error));
    return 2;
  }
  int status = 0;
  for (const DirCount& count : result.counts) {
    if (!count.entered) {
      say(err, withoutControls(count.name) + ": cannot be entered: " +
                   commandLineError(count.why) + "; not searched");
      status = 1;
    } else {
      say(err, "found " + countText(count.numSongs, "file", "files") + " in " +
                   withoutControls(count.name));
    }
  }
  // The words the menus' run closes with, then (when the catalogue is in
  // place) what could not be read, one line per directory.
  std::string words = outcomeWords(result.outcome, shownName, result.error);
  if (catalogueReplaced(result.outcome)) words += result.unread;
  sayLines(err, words);
  if (!catalogueReplaced(result.outcome)) return 1;
  if (result.outcome != RunOutcome::kReplaced || !result.unread.empty()) {
    status = 1;
  }
  say(err,
      name + ": " + countText(result.numRecords, "song", "songs") + " written");
  return status;
}

// The host path of a DOS path, or "" when it names nothing.
std::string hostOf(const std::string& dosPath) {
  std::string host;
  return disk().hostPath(dosPath.c_str(), &host) ? host : std::string();
}

// Whether an existing catalogue at `target` may be replaced by one of the
// directory subHost: only a catalogue whose base is that same directory.
bool mayReplace(const std::string& target, const std::string& shownName,
                const std::string& subHost, Output* err) {
  CatalogueHeader header;
  CatalogueCheck check;
  std::unique_ptr<File> old = openCatalogue(target.c_str(), &header, &check);
  if (!old) {
    say(err, withoutControls(shownName) +
                 ": there already, and not a catalogue that can be read; "
                 "left as it is");
    return false;
  }
  old->close();
  const std::string oldHost = hostOf(header.baseDir);
  if (oldHost.empty() || oldHost != subHost) {
    say(err, withoutControls(shownName) + ": there already, a catalogue of " +
                 withoutControls(header.baseDir) + "; left as it is");
    return false;
  }
  return true;
}

int buildEach(const CommandLine& command, const std::string& home,
              Output* err) {
  std::string kept;
  if (int status = enterBaseDir(command.buildDir, &kept, err)) return status;
  const std::string dir = currentDir();
  std::unique_ptr<DirListing> listing = disk().openDir(dir.c_str());
  if (!listing) {
    say(err, withoutControls(command.buildDir) +
                 ": cannot be listed: " + commandLineError(disk().lastError()));
    return 1;
  }
  std::vector<std::string> names;
  DirItem item;
  while (listing->nextItem(&item)) {
    if (item.isDir && !item.skipped) names.push_back(item.name);
  }
  if (names.empty()) {
    say(err, withoutControls(command.buildDir) + ": no subdirectories");
    return 1;
  }
  // Each as `--build DIR/SUB` would be typed, the separator as in DIR.
  std::string typedDir = command.buildDir;
  const char separator = typedDir.find('/') == std::string::npos &&
                                 typedDir.find('\\') != std::string::npos
                             ? '\\'
                             : '/';
  if (!isSeparator(typedDir.back())) typedDir += separator;
  int status = 0;
  for (const std::string& name : names) {
    const std::string fileName = name + ".QVX";
    const std::string target = cataloguePath(home.c_str(), fileName.c_str());
    if (!disk().changeDir(home.c_str())) {
      say(err,
          "the start directory " + withoutControls(home) +
              " cannot be entered: " + commandLineError(disk().lastError()));
      return 1;
    }
    const std::string subHost = hostOf(dir + "\\" + name);
    if (!hostOf(target).empty() &&
        !mayReplace(target, fileName, subHost, err)) {
      status = std::max(status, 1);
      continue;
    }
    const int one =
        buildOne(typedDir + name, command.mode, target, fileName, err);
    if (one == 2) return 2;  // nothing can be written here
    status = std::max(status, one);
  }
  return status;
}

}  // namespace

int buildFromCommandLine(const CommandLine& command, Output* err) {
  // The start directory, where the catalogues go; named in full, since the
  // run changes into the directories it searches.
  const std::string home = currentDir();
  if (command.each) return buildEach(command, home, err);
  std::string output =
      command.output.empty() ? kWorkingCatalogue : command.output;
  if (extensionAt(output) == std::string::npos) output += ".QVX";
  if (extensionAt(output) != std::string::npos &&
      output.substr(extensionAt(output)) == ".$$$") {
    say(err,
        withoutControls(output) + ": the extension .$$$ is the part file's");
    return 2;
  }
  return buildOne(command.buildDir, command.mode, fromHome(home, output),
                  output, err);
}
