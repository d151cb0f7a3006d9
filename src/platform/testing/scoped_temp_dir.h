// A fresh directory under $TMPDIR (or /tmp) for one test, removed with all
// its contents when the test ends. Its name is a valid 8.3 name, so its DOS
// path stays the same while other tests create and remove theirs.
#ifndef QUAVRIX_PLATFORM_TESTING_SCOPED_TEMP_DIR_H_
#define QUAVRIX_PLATFORM_TESTING_SCOPED_TEMP_DIR_H_

#include <string>

// Makes a fresh directory, readable by its owner only, under $TMPDIR (or
// /tmp; the system's temporary folder on Windows) and returns its absolute
// path, "" on failure. Its name is `prefix` (two lower-case letters) and six
// lower-case letters or digits: a valid 8.3 name that is its own DOS name.
// A name that needed a ~N alias would be numbered among its siblings, and
// move while other processes create and remove theirs; mkdtemp's mixed-case
// names could fold to the same 8.3 name as another.
std::string makeTempDir(const char* prefix);

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // The directory's absolute host path, without a trailing slash.
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string file(const std::string& relative) const;

 private:
  std::string path_;
};

#endif  // QUAVRIX_PLATFORM_TESTING_SCOPED_TEMP_DIR_H_
