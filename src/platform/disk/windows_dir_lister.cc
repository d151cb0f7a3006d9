// The directory lister over Win32: FindFirstFileExW on the long path, the
// directory's last-write time, and names compared as NTFS does, case
// ignored beyond ASCII.
#include <windows.h>

#include <string>

#include "platform/disk/dir_lister.h"
#include "platform/disk/windows_error.h"
#include "platform/windows_unicode.h"

namespace {

// FILETIME counts 100 ns ticks from 1601; the table counts nanoseconds from
// 1970.
constexpr uint64_t kTicksTo1970 = 116'444'736'000'000'000;

int64_t nanosecondsOf(const FILETIME& t) {
  const uint64_t ticks =
      static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
  return (static_cast<int64_t>(ticks) - static_cast<int64_t>(kTicksTo1970)) *
         100;
}

// "\\?\" in front, so that long paths and names with trailing blanks reach
// the file system as they are.
std::wstring systemPathOf(const std::string& hostDir) {
  return L"\\\\?\\" + wideFromUtf8(hostDir);
}

bool stampOf(const std::wstring& path, DirStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return false;
  }
  // No identity and no separate change time here: the last write stands
  // for both.
  *stamp = DirStamp{};
  stamp->modifiedNs = nanosecondsOf(data.ftLastWriteTime);
  stamp->changedNs = stamp->modifiedNs;
  return true;
}

std::wstring upperOf(std::wstring_view name) {
  std::wstring upper(name);
  if (!upper.empty()) {
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  }
  return upper;
}

}  // namespace

PlatformError listHostDir(const std::string& hostDir, HostListing* listing,
                          DirStamp* stamp) {
  const std::wstring path = systemPathOf(hostDir);
  if (!stampOf(path, stamp)) return errorFromWin32(GetLastError());
  std::wstring pattern = path;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                              FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    // An empty root lists nothing at all.
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND ? PlatformError::kNone
                                       : errorFromWin32(err);
  }
  do {
    std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool isDir = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    listing->add(utf8FromWide(name), isDir, !isDir,
                 (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
                 (found.dwFileAttributes &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0);
  } while (FindNextFileW(h, &found));
  const DWORD err = GetLastError();
  FindClose(h);
  return err == ERROR_NO_MORE_FILES ? PlatformError::kNone
                                    : errorFromWin32(err);
}

bool stampHostDir(const std::string& hostDir, DirStamp* stamp) {
  return stampOf(systemPathOf(hostDir), stamp);
}

int64_t wallClockNs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return nanosecondsOf(now);
}

std::string dirCacheKey(const std::string& hostDir) {
  return foldHostCase(hostDir);
}

const bool kHostFoldsAllCase = true;

std::string foldHostCase(std::string_view name) {
  return utf8FromWide(upperOf(wideFromUtf8(name)));
}
