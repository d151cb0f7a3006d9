#include "platform/disk/windows_disk.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/disk/level_walk.h"
#include "platform/disk/part_files.h"
#include "platform/disk/windows_error.h"
#include "platform/disk/windows_file.h"
#include "platform/disk/windows_read_ahead.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_path.h"
#include "platform/windows_unicode.h"

namespace {

class WindowsDirListing : public DirListing {
 public:
  WindowsDirListing(std::shared_ptr<const DirTable> table, bool atRoot)
      : table_(std::move(table)), numDots_(atRoot ? 0 : 2) {}

  bool next(char name[kDosNameSize]) override {
    if (next_ < numDots_) {
      std::strcpy(name, next_ == 0 ? "." : "..");
      ++next_;
      return true;
    }
    const size_t index = next_ - numDots_;
    if (index >= table_->entries().size()) return false;
    copyName(table_->entries()[index].dos(), name);
    ++next_;
    return true;
  }

  bool nextItem(DirItem* item) override {
    if (next_ < numDots_) next_ = numDots_;
    const size_t index = next_ - numDots_;
    if (index >= table_->entries().size()) return false;
    const DirEntry& entry = table_->entries()[index];
    copyName(entry.dos(), item->name);
    item->hostName.assign(entry.host());
    item->isDir = entry.isDir;
    item->skipped = entry.hidden || entry.hostName[0] == '.' ||
                    (entry.isLink && entry.isDir);
    ++next_;
    return true;
  }

  static void copyName(std::string_view dos, char name[kDosNameSize]) {
    const size_t n = std::min(dos.size(), size_t{kDosNameSize - 1});
    std::memcpy(name, dos.data(), n);
    name[n] = '\0';
  }

 private:
  std::shared_ptr<const DirTable> table_;
  size_t numDots_;
  size_t next_ = 0;
};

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
  return base.size() == 4 &&
         (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

// What a FindBlock carries between findFirst and findNext: the files it
// will find, opened and first read ahead, and the file found last.
struct WindowsDisk::Search {
  ~Search() {
    found.reset();
    ahead.reset();  // what the workers still hold is closed
  }
  // Hidden and system files are not found, as DOS's search had it; a name
  // starting with a dot is hidden on POSIX, and so here.
  bool matches(const DirEntry& entry) const {
    return !entry.isDir && !entry.hidden && entry.hostName[0] != '.' &&
           matchDosPattern(pattern, entry.dos());
  }
  // The entry index of the file the read-ahead gives next; UINT32_MAX
  // after the last.
  uint32_t nextAhead() const {
    const std::vector<uint32_t>& indexes = aheadWork->indexes();
    const uint32_t taken = ahead->numTaken();
    return taken < indexes.size() ? indexes[taken] : UINT32_MAX;
  }

  std::shared_ptr<const DirTable> table;
  char drive;
  Levels levels;
  DosPattern pattern;
  std::unique_ptr<ReadAhead> ahead;
  WindowsAheadWork* aheadWork = nullptr;  // the files ahead, owned by `ahead`
  // The file found last, while nobody has taken it.
  std::unique_ptr<WindowsFile> found;
  const DirEntry* foundEntry = nullptr;
};

WindowsDisk::WindowsDisk() {
  std::wstring here(MAX_PATH, L'\0');
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  if (n >= here.size()) {
    here.resize(n);
    n = GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  }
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
  if (n > 0 && n < longDir.size()) {
    longDir.resize(n);
    dir = longDir;
  }
  if (dir.size() < 2 || dir[1] != L':') return false;
  const wchar_t letter = dir[0];
  if (letter >= L'a' && letter <= L'z') {
    *drive = static_cast<char>(letter - L'a' + 'A');
  } else if (letter >= L'A' && letter <= L'Z') {
    *drive = static_cast<char>(letter);
  } else {
    return false;
  }
  levels->clear();
  size_t start = 2;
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
  known_[drive - 'A'] = true;
}

WindowsDisk::Levels& WindowsDisk::cwdOf(char drive) {
  const int d = drive - 'A';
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

bool WindowsDisk::failWith(PlatformError error) {
  error_ = error;
  return false;
}

std::shared_ptr<const DirTable> WindowsDisk::tableOf(char drive,
                                                     const Levels& levels,
                                                     size_t count,
                                                     PlatformError* error) {
  return cache_.get(joinHost(drive, levels, count), error);
}

void WindowsDisk::forget(char drive, const Levels& levels, size_t count) {
  cache_.forget(joinHost(drive, levels, count));
}

bool WindowsDisk::resolve(const char* path, bool mayCreate, Place* place,
                          bool* exists, bool* isDir) {
  DosPath dos;
  if (path == nullptr || !parseDosPath(path, &dos)) {
    return failWith(PlatformError::kNotFound);
  }
  const char drive = dos.drive != 0 ? dos.drive : drive_;
  if ((GetLogicalDrives() & (1u << (drive - 'A'))) == 0) {
    return failWith(PlatformError::kNoDrive);
  }
  const auto lookup = [this, drive](const Levels& dir,
                                    const std::string& level) {
    LevelLookup found;
    std::shared_ptr<const DirTable> table =
        tableOf(drive, dir, dir.size(), &found.error);
    if (const DirEntry* entry = table ? table->find(level) : nullptr) {
      found.found = true;
      found.host = entry->host();
      found.isDir = entry->isDir;
    }
    return found;
  };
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
  drive_ = place.drive;
  cwd_[drive_ - 'A'] = std::move(place.levels);
  known_[drive_ - 'A'] = true;
  return true;
}

std::unique_ptr<DirListing> WindowsDisk::openDir(const char* path) {
  Place place;
  bool isDir = false;
  if (!resolve(path, false, &place, nullptr, &isDir)) return nullptr;
  if (!isDir) {
    failWith(PlatformError::kNotDirectory);
    return nullptr;
  }
  PlatformError error;
  std::shared_ptr<const DirTable> table =
      tableOf(place.drive, place.levels, place.levels.size(), &error);
  if (table == nullptr) {
    failWith(error);
    return nullptr;
  }
  return std::make_unique<WindowsDirListing>(std::move(table),
                                             place.levels.empty());
}

int WindowsDisk::findFirst(const char* pattern, FindBlock* block) {
  block->search_.reset();
  block->next_ = 0;
  const Levels& cwd = cwdOf(drive_);
  PlatformError error;
  std::shared_ptr<const DirTable> table =
      tableOf(drive_, cwd, cwd.size(), &error);
  if (table == nullptr) {
    failWith(error);
    return -1;
  }
  auto search = std::make_shared<Search>();
  search->table = std::move(table);
  search->drive = drive_;
  search->levels = cwd;
  search->pattern = compileDosPattern(pattern ? pattern : "");
  // The files the search will open, in its order, opened ahead.
  std::vector<uint32_t> opened;
  const std::vector<DirEntry>& entries = search->table->entries();
  for (uint32_t i = 0; i < entries.size(); ++i) {
    if (search->matches(entries[i])) opened.push_back(i);
  }
  const auto numOpened = static_cast<uint32_t>(opened.size());
  if (opened.size() == numOpened) {
    auto work = std::make_unique<WindowsAheadWork>(
        search->table, systemPath(drive_, cwd, cwd.size()), std::move(opened),
        nextRead_);
    WindowsAheadWork* held = work.get();
    search->ahead = ReadAhead::start(std::move(work), numOpened);
    if (search->ahead) search->aheadWork = held;
  }
  lastSearch_ = search;
  block->search_ = std::move(search);
  return findNext(block);
}

int WindowsDisk::findNext(FindBlock* block) {
  auto* search = static_cast<Search*>(block->search_.get());
  if (search == nullptr) return -1;
  search->found.reset();
  search->foundEntry = nullptr;
  const std::vector<DirEntry>& entries = search->table->entries();
  while (block->next_ < entries.size()) {
    const uint32_t index = block->next_++;
    const DirEntry& entry = entries[index];
    if (!search->matches(entry)) continue;
    uint64_t size = 0;
    std::unique_ptr<WindowsFile> file;
    if (search->ahead && search->nextAhead() == index) {
      WindowsFile::PreRead& opened =
          search->aheadWork->slot(search->ahead->take());
      size = opened.size;
      file = WindowsFile::fromPreRead(&opened);
    }
    // Not opened ahead (or it could not be): looked at without opening, so
    // that open() reports what is wrong with it.
    if (!file) {
      search->levels.push_back(std::string(entry.host()));
      const std::wstring path =
          systemPath(search->drive, search->levels, search->levels.size());
      search->levels.pop_back();
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
          (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        continue;  // gone, or become a directory, since the listing
      }
      size =
          static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    search->found = std::move(file);
    search->foundEntry = &entry;
    WindowsDirListing::copyName(entry.dos(), block->ff_name);
    block->ff_fsize = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    return 0;
  }
  block->search_.reset();
  return -1;
}

std::unique_ptr<File> WindowsDisk::open(const char* path, OpenMode mode) {
  // The file a search has just found, by the name it gave, from the same
  // current directory: already open.
  if (mode == OpenMode::kRead && path != nullptr) {
    std::shared_ptr<Search> search = lastSearch_.lock();
    if (search && search->found && search->foundEntry->dos() == path &&
        search->drive == drive_ && search->levels == cwdOf(drive_)) {
      error_ = PlatformError::kNone;
      return std::move(search->found);
    }
  }
  Place place;
  bool exists = false;
  bool isDir = false;
  if (!resolve(path, mode != OpenMode::kRead, &place, &exists, &isDir)) {
    return nullptr;
  }
  if (isDir || place.levels.empty() ||
      (!exists && isDeviceName(place.levels.back()))) {
    failWith(PlatformError::kNotFile);
    return nullptr;
  }
  PlatformError error;
  const std::wstring host =
      systemPath(place.drive, place.levels, place.levels.size());
  std::unique_ptr<WindowsFile> file = WindowsFile::open(host, mode, &error);
  if (!exists) forget(place.drive, place.levels, place.levels.size() - 1);
  if (file && mode == OpenMode::kCreateNew) notePartFile(utf8FromWide(host));
  error_ = error;
  return file;
}

bool WindowsDisk::remove(const char* path) {
  Place place;
  bool isDir = false;
  if (!resolve(path, false, &place, nullptr, &isDir)) return false;
  if (isDir || place.levels.empty()) return failWith(PlatformError::kNotFile);
  const std::wstring host =
      systemPath(place.drive, place.levels, place.levels.size());
  if (!DeleteFileW(host.c_str())) {
    return failWith(errorFromWin32(GetLastError()));
  }
  forgetPartFile(utf8FromWide(host));
  forget(place.drive, place.levels, place.levels.size() - 1);
  return true;
}

bool WindowsDisk::rename(const char* from, const char* to) {
  Place source, target;
  bool isDir = false;
  bool exists = false;
  if (!resolve(from, false, &source, nullptr, &isDir)) return false;
  if (isDir || source.levels.empty()) return failWith(PlatformError::kNotFile);
  if (!resolve(to, true, &target, &exists, &isDir)) return false;
  if (isDir || target.levels.empty() ||
      (!exists && isDeviceName(target.levels.back()))) {
    return failWith(PlatformError::kNotFile);
  }
  const std::wstring fromHost =
      systemPath(source.drive, source.levels, source.levels.size());
  if (!MoveFileExW(
          fromHost.c_str(),
          systemPath(target.drive, target.levels, target.levels.size()).c_str(),
          MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    return failWith(errorFromWin32(GetLastError()));
  }
  forgetPartFile(utf8FromWide(fromHost));
  forget(source.drive, source.levels, source.levels.size() - 1);
  forget(target.drive, target.levels, target.levels.size() - 1);
  return true;
}

bool WindowsDisk::isFileAt(File* file, const char* path) {
  auto* own = dynamic_cast<WindowsFile*>(file);
  if (own == nullptr) return true;  // a wrapped file: nothing to compare
  Place place;
  bool isDir = false;
  if (!resolve(path, false, &place, nullptr, &isDir)) return false;
  if (isDir || place.levels.empty()) return false;
  const std::wstring host =
      systemPath(place.drive, place.levels, place.levels.size());
  if (own->isAt(host)) return true;
  // Whatever now has the name is another's: an ending signal leaves it be.
  forgetPartFile(utf8FromWide(host));
  return false;
}

bool WindowsDisk::hostPath(const char* path, std::string* host) {
  Place place;
  if (!resolve(path, false, &place)) return false;
  *host = joinHost(place.drive, place.levels, place.levels.size());
  return true;
}
