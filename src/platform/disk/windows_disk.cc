// WindowsDisk's directories and files: listings, the search with its
// read-ahead, and opening, removing and renaming files.
#include "platform/disk/windows_disk.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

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

}  // namespace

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
