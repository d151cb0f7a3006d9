/*
 * Creates a temporary directory under a random name and removes the whole tree in the destructor.
 * An empty path_ means that creation failed, and the destructor then touches nothing.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/testing/scoped_temp_dir.h"

std::string makeTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  const std::string parent = base && *base ? base : "/tmp";
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed() ^ static_cast<unsigned>(getpid()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kChars[pick() % 36];
    const std::string dir = parent + "/" + name;
    // mkdir fails on a name that exists, so success proves the directory is new.
    if (mkdir(dir.c_str(), 0700) == 0) {
      std::error_code ignored;
      // Resolves symbolic links and makes a relative TMPDIR absolute; on an error it returns an
      // empty path, and dir is used as built.
      const std::string real = std::filesystem::canonical(dir, ignored);
      return real.empty() ? dir : real;
    }
    // Only a taken name is worth another try; a missing parent would fail every time.
    if (errno != EEXIST) return "";
  }
  return "";
}

ScopedTempDir::ScopedTempDir() : path_(makeTempDir("qx")) {}

ScopedTempDir::~ScopedTempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Give back write access first, so a test that made a folder read-only
  // still cleans up.
  for (auto& entry :
       std::filesystem::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      std::filesystem::permissions(entry.path(),
                                   std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ScopedTempDir::file(const std::string& relative) const {
  return path_ + "/" + relative;
}
