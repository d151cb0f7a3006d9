#include "platform/testing/scoped_temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

ScopedTempDir::ScopedTempDir() {
  const char* base = std::getenv("TMPDIR");
  // "qx" and six letters or digits is a valid 8.3 name, so the directory is
  // its own DOS name. A longer name would get a ~N alias numbered among its
  // siblings, which shifts while tests running beside it come and go.
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/qxXXXXXX";
  char* made = mkdtemp(pattern.data());
  path_ = made ? std::filesystem::canonical(made).string() : "";
}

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
