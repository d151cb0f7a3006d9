/*
 * Makes a randomly named directory in the system's temporary folder, using UTF-16 for the system
 * calls and handing out UTF-8 paths. The destructor deletes the tree, unless path_ is empty
 * because creation failed.
 */
#include <windows.h>

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/testing/scoped_temp_dir.h"
#include "platform/windows_unicode.h"

std::string makeTempDir(const char* prefix) {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  // When the buffer is too small the result is the size needed, which is above MAX_PATH.
  if (n == 0 || n > MAX_PATH) return "";
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed() ^ GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kChars[pick() % 36];
    // GetTempPathW ends its path with a backslash, so none is added.
    const std::wstring dir = std::wstring(base) + wideFromUtf8(name);
    if (CreateDirectoryW(dir.c_str(), nullptr)) {
      std::error_code ignored;
      std::string path = utf8FromWide(
          std::filesystem::canonical(std::filesystem::path(dir), ignored)
              .wstring());
      return path.empty() ? utf8FromWide(dir) : path;
    }
  }
  return "";
}

ScopedTempDir::ScopedTempDir() : path_(makeTempDir("qx")) {}

ScopedTempDir::~ScopedTempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(wideFromUtf8(path_)),
                              ignored);
}

std::string ScopedTempDir::file(const std::string& relative) const {
  std::string path = path_ + "\\" + relative;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}
