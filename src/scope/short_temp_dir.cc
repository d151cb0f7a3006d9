/*
 * Makes a fresh directory with an eight-character name under TMPDIR, or /tmp when that is unset or
 * empty, and removes its whole tree on destruction; an empty path_ means that mkdtemp failed and
 * there is nothing to remove.
 */
#include "scope/short_temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

ShortTempDir::ShortTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/QVXXXXXX";
  char* made = mkdtemp(pattern.data());
  path_ = made ? std::filesystem::canonical(made).string() : "";
}

ShortTempDir::~ShortTempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  for (auto& entry :
       std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // is_directory follows links, so links are left out lest permissions change outside the tree.
    // Rights are added before the iterator descends, which needs them.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      std::filesystem::permissions(entry.path(),
                                   std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ShortTempDir::file(const std::string& relative) const {
  return path_ + "/" + relative;
}
