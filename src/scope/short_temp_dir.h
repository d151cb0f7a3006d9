// A fresh directory under $TMPDIR (or /tmp) whose own name is a valid 8.3
// name ("QV" and six characters), for tests that compare full DOS paths. A
// long name would get a numbered alias, and that number moves whenever other
// programs add or remove entries beside it.
#ifndef QUAVRIX_SCOPE_SHORT_TEMP_DIR_H_
#define QUAVRIX_SCOPE_SHORT_TEMP_DIR_H_

#include <string>

class ShortTempDir {
 public:
  ShortTempDir();
  ~ShortTempDir();
  ShortTempDir(const ShortTempDir&) = delete;
  ShortTempDir& operator=(const ShortTempDir&) = delete;

  // The directory's absolute host path, without a trailing slash.
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string file(const std::string& relative) const;

 private:
  std::string path_;
};

#endif  // QUAVRIX_SCOPE_SHORT_TEMP_DIR_H_
