// WindowsDisk's paths: DOS paths resolved to a drive and host levels,
// the host paths made of them, and each drive's current directory.
#include <windows.h>

#include <algorithm>

#include "platform/disk/level_walk.h"
#include "platform/disk/windows_disk.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_path.h"
#include "platform/windows_unicode.h"

namespace {

std::string joinHost(char drive, const std::vector<std::string>& levels,
                     size_t count) {
  std::string host(1, drive);
  host += ":\\";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) host += '\\';
    host += levels[i];
  }
  return host;
}

}  // namespace

// The prefix also turns off the system's own path parsing, so the levels must be plain names, with
// no "." or ".." and no forward slashes.
std::wstring systemPath(char drive, const std::vector<std::string>& levels,
                        size_t count) {
  return L"\\\\?\\" + wideFromUtf8(joinHost(drive, levels, count));
}

bool isDeviceName(const std::string& name) {
  // The part before the first dot, trailing blanks dropped, is what counts.
  std::string base = foldDosName(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"CON",    "PRN",     "AUX",   "NUL",
                                         "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices) {
    if (base == device) return true;
  }
  // Exactly one digit must follow, 0 included: "com1.txt" is a device, "COM10" and "COM" are not.
  return base.size() == 4 &&
         (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

WindowsDisk::WindowsDisk() {
  std::wstring here(MAX_PATH, L'\0');
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  // On success the call returns the length without the terminator; when the buffer is too small,
  // it returns the size needed with it. So n >= size means grow and ask again.
  if (n >= here.size()) {
    here.resize(n);
    n = GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  }
  // A failure, or a directory grown longer between the two calls, leaves an empty path, which
  // startIn turns into the root of C:.
  here.resize(n < here.size() ? n : 0);
  startIn(here);
}

WindowsDisk::WindowsDisk(const std::string& hostDir) {
  startIn(wideFromUtf8(hostDir));
}

namespace {

// "X:\a\b" (any separators) as its drive and its levels in their long form.
bool splitHostDir(std::wstring dir, char* drive,
                  std::vector<std::string>* levels) {
  // The prefix must go first, since the drive letter is looked for at index 0.
  if (dir.compare(0, 4, L"\\\\?\\") == 0) dir.erase(0, 4);
  std::replace(dir.begin(), dir.end(), L'/', L'\\');
  std::wstring longDir(MAX_PATH, L'\0');
  DWORD n = GetLongPathNameW(dir.c_str(), longDir.data(),
                             static_cast<DWORD>(longDir.size()));
  if (n >= longDir.size()) {
    longDir.resize(n);
    n = GetLongPathNameW(dir.c_str(), longDir.data(),
                         static_cast<DWORD>(longDir.size()));
  }
  // When the long form cannot be had, for instance because the path does not exist, the names stay
  // as given.
  if (n > 0 && n < longDir.size()) {
    longDir.resize(n);
    dir = longDir;
  }
  if (dir.size() < 2 || dir[1] != L':') return false;
  const wchar_t letter = dir[0];
  // Upper case only, since the letter less 'A' indexes cwd_ and known_. *drive is written only
  // when the split succeeds, so a caller's default survives a failure.
  if (letter >= L'a' && letter <= L'z') {
    *drive = static_cast<char>(letter - L'a' + 'A');
  } else if (letter >= L'A' && letter <= L'Z') {
    *drive = static_cast<char>(letter);
  } else {
    return false;
  }
  levels->clear();
  size_t start = 2;
  // Empty pieces are dropped, so doubled and trailing separators do no harm. "C:\a\b" finds
  // nothing at 2, "a" at 3 and "b" at 5, then start is 7, past the size of 6, and the loop ends.
  while (start <= dir.size()) {
    size_t end = dir.find(L'\\', start);
    if (end == std::wstring::npos) end = dir.size();
    if (end > start) {
      levels->push_back(utf8FromWide(dir.substr(start, end - start)));
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

void WindowsDisk::startIn(const std::wstring& hostDir) {
  char drive = 'C';
  Levels levels;
  // A directory without a drive letter (a network share) leaves the program
  // at the root of C:.
  if (!splitHostDir(hostDir, &drive, &levels)) levels.clear();
  drive_ = drive;
  cwd_[drive - 'A'] = std::move(levels);
  // Keeps cwdOf from replacing this directory with the system's.
  known_[drive - 'A'] = true;
}

WindowsDisk::Levels& WindowsDisk::cwdOf(char drive) {
  const int d = drive - 'A';
  // The system is asked once per drive, even if that fails; the levels then stay empty, which is
  // the root.
  if (!known_[d]) {
    known_[d] = true;
    // The drive's current directory as the system keeps it for the process
    // (the "=X:" variable a command prompt sets), else its root.
    const wchar_t bare[] = {static_cast<wchar_t>(drive), L':', L'\0'};
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(bare, static_cast<DWORD>(full.size()),
                               full.data(), nullptr);
    char got = drive;
    Levels levels;
    if (n > 0 && n < full.size()) {
      full.resize(n);
      if (splitHostDir(full, &got, &levels) && got == drive) {
        cwd_[d] = std::move(levels);
      }
    }
  }
  return cwd_[d];
}

// Returns false so that a bool method can record the error and leave in one statement.
bool WindowsDisk::failWith(PlatformError error) {
  error_ = error;
  return false;
}

// Leaves error_ alone: the caller decides whether a failed listing is its own failure.
std::shared_ptr<const DirTable> WindowsDisk::tableOf(char drive,
                                                     const Levels& levels,
                                                     size_t count,
                                                     PlatformError* error) {
  return cache_.get(joinHost(drive, levels, count), error);
}

// Called when a directory's entries may have changed. Callers pass one level less than the file's
// path, which names its parent.
void WindowsDisk::forget(char drive, const Levels& levels, size_t count) {
  cache_.forget(joinHost(drive, levels, count));
}

void WindowsDisk::listAhead(const char* path) {
  // resolve sets error_ whether it succeeds or fails, and a mere hint must not change what
  // lastError() reports.
  const PlatformError error = error_;
  Place place;
  bool isDir = false;
  if (resolve(path, false, &place, nullptr, &isDir) && isDir) {
    cache_.listAhead(joinHost(place.drive, place.levels, place.levels.size()));
  }
  error_ = error;
}

bool WindowsDisk::resolve(const char* path, bool mayCreate, Place* place,
                          bool* exists, bool* isDir) {
  DosPath dos;
  if (path == nullptr || !parseDosPath(path, &dos)) {
    return failWith(PlatformError::kNotFound);
  }
  const char drive = dos.drive != 0 ? dos.drive : drive_;
  // Bit 0 stands for A:, so C: is tested with 4.
  if ((GetLogicalDrives() & (1u << (drive - 'A'))) == 0) {
    return failWith(PlatformError::kNoDrive);
  }
  const auto lookup = [this, drive](const Levels& dir,
                                    const std::string& level) {
    LevelLookup found;
    // A directory that cannot be listed gives an error, while a missing name gives only found ==
    // false, which lets walkLevels tell the two apart.
    std::shared_ptr<const DirTable> table =
        tableOf(drive, dir, dir.size(), &found.error);
    if (const DirEntry* entry = table ? table->find(level) : nullptr) {
      found.found = true;
      found.host = entry->host();
      found.isDir = entry->isDir;
    }
    return found;
  };
  // A relative path starts from the current directory of the drive it names, not of the current
  // drive.
  const PlatformError error =
      walkLevels(dos, dos.absolute ? Levels() : cwdOf(drive), mayCreate, lookup,
                 &place->levels, exists, isDir);
  if (error != PlatformError::kNone) return failWith(error);
  place->drive = drive;
  error_ = PlatformError::kNone;
  return true;
}

int WindowsDisk::getDisk() { return drive_ - 'A'; }

std::string WindowsDisk::getCurDir() {
  const Levels& cwd = cwdOf(drive_);
  std::string dos;
  for (size_t i = 0; i < cwd.size(); ++i) {
    if (i > 0) dos += '\\';
    PlatformError error;
    // Each level is looked up in the listing of its parent, the first i levels: for {"Music",
    // "Old"}, "Old" is sought in C:\Music. At the root the loop does not run and the result is
    // empty.
    std::shared_ptr<const DirTable> table = tableOf(drive_, cwd, i, &error);
    const DirEntry* entry = table ? table->find(cwd[i]) : nullptr;
    // A level removed behind our back keeps its host name.
    dos += entry ? entry->dos() : std::string_view(cwd[i]);
  }
  return dos;
}

bool WindowsDisk::changeDir(const char* path) {
  Place place;
  bool isDir = false;
  if (!resolve(path, false, &place, nullptr, &isDir)) return false;
  if (!isDir) return failWith(PlatformError::kNotDirectory);
  // A directory that cannot be listed cannot be worked in.
  PlatformError error;
  if (tableOf(place.drive, place.levels, place.levels.size(), &error) ==
      nullptr) {
    return failWith(error);
  }
  // Nothing changes until every check has passed. A path on another drive also makes that drive
  // current.
  drive_ = place.drive;
  cwd_[drive_ - 'A'] = std::move(place.levels);
  known_[drive_ - 'A'] = true;
  return true;
}

bool WindowsDisk::hostPath(const char* path, std::string* host) {
  Place place;
  // The path must exist, but may be a file or a directory. The result goes without the "\\?\"
  // prefix, and *host is untouched on failure.
  if (!resolve(path, false, &place)) return false;
  *host = joinHost(place.drive, place.levels, place.levels.size());
  return true;
}
