// Host names -> the 8.3 name generator, and DOS path text -> the path
// parser, the pattern matcher and the resolver of the POSIX disk.
//
// Byte 0 picks the part. Names (even): the rest is host names split at '/',
// a leading 0x01 marking a directory, an 0x02 followed by the 8.3 name the
// entry had before; the generated names must be valid 8.3
// names, directories at most 8 characters, unique without regard to case,
// kept when already valid and free, and the same on every call. Paths (odd):
// the rest is a DOS path, a '|' and a pattern and name; the parse must be
// stable, the match agree with a plain matcher, and changing into the path
// on a fixed tree must be all or nothing and land where the result says.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/disk/posix_disk.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_path.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

bool legal(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
}

bool modelValid(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (unsigned char c : base + ext) {
    if (!legal(c)) return false;
  }
  return true;
}

void checkNames(const std::string& text) {
  std::vector<HostEntry> entries;
  std::deque<std::string> held;  // the entries' names, which never move
  size_t start = 0;
  while (start <= text.size() && entries.size() < 64) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    start = end + 1;
    bool isDir = !name.empty() && name[0] == '\x01';
    if (isDir) name.erase(0, 1);
    // "name\x02previous": the 8.3 name the entry had before.
    std::string previous;
    if (size_t cut = name.find('\x02'); cut != std::string::npos) {
      previous = name.substr(cut + 1);
      name.erase(cut);
      // Only names the generator itself gave: valid ones, though perhaps
      // given while the entry was a file.
      if (!modelValid(previous)) previous.clear();
    }
    // What a host directory can hold: no empty, "." or ".." entry, no NUL.
    if (name.empty() || name == "." || name == ".." ||
        name.find('\0') != std::string::npos) {
      continue;
    }
    HostEntry entry;
    entry.name = held.emplace_back(std::move(name));
    entry.isDir = isDir;
    entry.previous = held.emplace_back(std::move(previous));
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const HostEntry& a, const HostEntry& b) {
              return hostNameLess(a.name, b.name);
            });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const HostEntry& a, const HostEntry& b) {
                              return a.name == b.name;
                            }),
                entries.end());

  const std::vector<DosName> names = makeDosNames(entries);
  if (names.size() != entries.size()) abort();
  if (makeDosNames(entries) != names) abort();  // deterministic
  std::vector<std::string> dos;
  for (const DosName& name : names) dos.emplace_back(name.view());
  std::set<std::string> taken;
  for (size_t i = 0; i < dos.size(); ++i) {
    const std::string name(entries[i].name);
    if (isValidDosName(name) != modelValid(name)) abort();
    if (!modelValid(dos[i])) abort();
    if (entries[i].isDir && dos[i].size() > 8) abort();
    const std::string folded = foldDosName(dos[i]);
    if (!taken.insert(folded).second) abort();  // unique, case ignored
    // A generated name is upper case; one kept from before is as it was.
    if (dos[i] != name && dos[i] != entries[i].previous && folded != dos[i])
      abort();
  }
  // A valid name is given up only to another entry that holds it (an entry
  // with a name from before may keep that one instead).
  for (size_t i = 0; i < dos.size(); ++i) {
    const std::string name(entries[i].name);
    bool keepable = modelValid(name) && (!entries[i].isDir || name.size() <= 8);
    if (!keepable || dos[i] == name || !entries[i].previous.empty()) continue;
    bool heldElsewhere = false;
    for (size_t j = 0; j < dos.size(); ++j) {
      heldElsewhere |= j != i && foldDosName(dos[j]) == foldDosName(name);
    }
    if (!heldElsewhere) abort();
  }
}

// '?' is one character, '*' any run, case ignored; a pattern ending in ".*"
// also takes a name without an extension.
bool modelMatch(const std::string& p, size_t i, const std::string& n,
                size_t j) {
  if (i == p.size()) return j == n.size();
  if (p[i] == '*') {
    for (size_t k = j; k <= n.size(); ++k) {
      if (modelMatch(p, i + 1, n, k)) return true;
    }
    return false;
  }
  if (j == n.size()) return false;
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  if (p[i] != '?' && up(p[i]) != up(n[j])) return false;
  return modelMatch(p, i + 1, n, j + 1);
}

bool modelPattern(const std::string& pattern, const std::string& name) {
  if (modelMatch(pattern, 0, name, 0)) return true;
  return pattern.size() >= 2 &&
         pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
         name.find('.') == std::string::npos &&
         modelMatch(pattern.substr(0, pattern.size() - 2), 0, name, 0);
}

std::string& rootDir() {
  static std::string root;
  return root;
}

int removeEntry(const char* path, const struct stat*, int, FTW*) {
  return ::remove(path);
}

void removeTree() {
  nftw(rootDir().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A small tree of awkward host names, made once and removed at exit (after
// a crash, run_fuzzer.sh removes the TMPDIR it made for the run). C: is the
// host's root, so the tree's own DOS path must not move while the target
// runs: its folder is its own 8.3 name, never a ~N alias that other
// processes' folders beside it renumber.
std::string treeRoot() {
  const std::string root = makeTempDir("qn");
  if (root.empty()) abort();
  rootDir() = root;
  atexit(removeTree);
  const char* const dirs[] = {"Long Directory Name",
                              "long directory name2",
                              "MiXeD",
                              "UPPER",
                              "a.b.c",
                              "\xc3\x84\xc3\x96",
                              "x~1",
                              "LONGDI~1",
                              "MiXeD/inner dir",
                              "MiXeD/inner dir/deep",
                              "UPPER/.hidden"};
  for (const char* d : dirs) mkdir((root + "/" + d).c_str(), 0755);
  const char* const files[] = {"with space.mp3", "SONG.MP3", "song.mp3",
                               "MiXeD/File.Name.Txt", "UPPER/x.mp3"};
  for (const char* f : files) {
    FILE* out = fopen((root + "/" + f).c_str(), "w");
    if (out != nullptr) fclose(out);
  }
  return root;
}

void checkPath(const std::string& text) {
  const size_t bar = text.find('|');
  const std::string path = text.substr(0, bar);
  if (path.find('\0') != std::string::npos || path.size() > 200) return;

  DosPath parsed;
  if (parseDosPath(path, &parsed)) {
    if (parsed.drive != 0 && (parsed.drive < 'A' || parsed.drive > 'Z'))
      abort();
    std::string again;
    if (parsed.drive != 0) again = std::string(1, parsed.drive) + ":";
    if (parsed.absolute) again += "\\";
    for (size_t i = 0; i < parsed.levels.size(); ++i) {
      const std::string& level = parsed.levels[i];
      if (level.empty() || level.find_first_of("\\/") != std::string::npos)
        abort();
      again += (i > 0 ? "\\" : "") + level;
    }
    DosPath reparsed;
    if (!again.empty() || parsed.drive != 0) {
      if (!parseDosPath(again, &reparsed)) abort();
      if (reparsed.drive != parsed.drive ||
          reparsed.absolute != parsed.absolute ||
          reparsed.levels != parsed.levels) {
        abort();
      }
    }
  }

  if (bar != std::string::npos) {
    const std::string rest = text.substr(bar + 1);
    const size_t bar2 = rest.find('|');
    const std::string pattern = rest.substr(0, bar2);
    const std::string name =
        bar2 == std::string::npos ? "SONG.MP3" : rest.substr(bar2 + 1);
    if (pattern.size() <= 16 && name.size() <= 16 && modelValid(name) &&
        matchDosPattern(pattern, name) != modelPattern(pattern, name)) {
      abort();
    }
    if (matchDosPattern(compileDosPattern(pattern), name) !=
        matchDosPattern(pattern, name)) {
      abort();
    }
  }

  // Changing into the path: all or nothing, and where getCurDir says.
  static const std::string root = treeRoot();
  PosixDisk disk(root);
  const std::string before = disk.getCurDir();
  if (!disk.changeDir(path.c_str())) {
    if (disk.getCurDir() != before) abort();
    return;
  }
  const std::string now = disk.getCurDir();
  if (!now.empty() && (now.front() == '\\' || now.back() == '\\')) abort();
  size_t start = 0;
  while (!now.empty() && start <= now.size()) {
    size_t end = now.find('\\', start);
    if (end == std::string::npos) end = now.size();
    if (!modelValid(now.substr(start, end - start))) abort();
    start = end + 1;
  }
  std::string here, there;
  if (!disk.hostPath(".", &here)) abort();
  PosixDisk other(root);
  if (!other.changeDir(("C:\\" + now).c_str())) abort();
  if (!other.hostPath(".", &there) || here != there) abort();
  struct stat st;
  if (stat(here.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    checkNames(text);
  } else {
    checkPath(text);
  }
  return 0;
}
