/*
 * Runs walkLevels over a small in-memory tree, with a table of paths and the outcome each must
 * give. lookInto plays the disk's part: it turns the host levels walked so far into a map key and
 * answers for one name in that directory.
 */
#include "platform/disk/level_walk.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// C:\MUSIC (host "My Music") holds the file SONG.MP3 ("Song.mp3");
// C:\LOCKED cannot be read.
LevelLookup lookInto(const HostLevels& dir, const std::string& level) {
  // Keyed by a directory's host levels joined with "/", the root being the empty key; the inner
  // keys are DOS names.
  static const std::map<std::string, std::map<std::string, LevelLookup>> kDirs{
      {"",
       {{"MUSIC", {PlatformError::kNone, true, "My Music", true}},
        {"LOCKED", {PlatformError::kNone, true, "locked", true}}}},
      {"My Music",
       {{"SONG.MP3", {PlatformError::kNone, true, "Song.mp3", false}}}},
  };
  std::string key;
  for (const std::string& d : dir) key += (key.empty() ? "" : "/") + d;
  // The root lists this directory, so only a lookup inside it fails: \LOCKED\A passes its first
  // level and stops at the second.
  if (key == "locked") return {PlatformError::kNoAccess, false, "", false};
  auto it = kDirs.find(key);
  if (it == kDirs.end()) return {PlatformError::kNotFound, false, "", false};
  auto entry = it->second.find(level);
  // A default LevelLookup has no error and found false, which leaves walkLevels to choose between
  // kNotFound and a new last level.
  return entry != it->second.end() ? entry->second : LevelLookup{};
}

TEST(LevelWalk, EachLevelFromItsDirectoryOrTheFailure) {
  struct Case {
    const char* path;
    // Used for relative paths only. From "My Music", "..\MUSIC\." goes up to the root, finds the
    // directory again and stays there.
    HostLevels start;
    bool mayCreate;
    PlatformError error;
    // Compared, like exists and isDir, only when error is kNone.
    HostLevels levels;
    bool exists, isDir;
  } cases[] = {
      {"\\MUSIC\\SONG.MP3",
       {},
       false,
       PlatformError::kNone,
       {"My Music", "Song.mp3"},
       true,
       false},
      {"SONG.MP3",
       {"My Music"},
       false,
       PlatformError::kNone,
       {"My Music", "Song.mp3"},
       true,
       false},
      {"..\\MUSIC\\.",
       {"My Music"},
       false,
       PlatformError::kNone,
       {"My Music"},
       true,
       true},
      {"\\", {"My Music"}, false, PlatformError::kNone, {}, true, true},
      {"\\MUSIC\\NEW.QVX",
       {},
       true,
       PlatformError::kNone,
       {"My Music", "NEW.QVX"},
       false,
       false},
      {"\\MUSIC\\NEW.QVX",
       {},
       false,
       PlatformError::kNotFound,
       {},
       false,
       false},
      {"\\NEW\\X.QVX", {}, true, PlatformError::kNotFound, {}, false, false},
      {"\\MUSIC\\SONG.MP3\\X",
       {},
       true,
       PlatformError::kNotDirectory,
       {},
       false,
       false},
      {"..",
       {},
       false,
       PlatformError::kNotFound,
       {},
       false,
       false},  // the root has no parent
      {"\\LOCKED\\A", {}, false, PlatformError::kNoAccess, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DosPath path;
    ASSERT_TRUE(parseDosPath(c.path, &path));
    // A marker no walk here yields, so a failed walk that wrote to levels would show.
    HostLevels levels{"untouched"};
    bool exists = false, isDir = false;
    EXPECT_EQ(walkLevels(path, path.absolute ? HostLevels{} : c.start,
                         c.mayCreate, lookInto, &levels, &exists, &isDir),
              c.error);
    if (c.error != PlatformError::kNone) {
      EXPECT_EQ(levels, HostLevels{"untouched"});
      continue;
    }
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(exists, c.exists);
    EXPECT_EQ(isDir, c.isDir);
  }
}

}  // namespace
