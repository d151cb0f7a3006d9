#include "catalogue/song_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/records.h"

namespace {

TEST(BuildSongPath, JoinsPiecesAndNeverOverflows) {
  DirList dirs = dirListOf("D:\\MUSIC", {"ROCK", "JAZZ"});
  MusicRecord r = {};
  std::strcpy(r.fileName, "SONG1.MP3");
  char fullPath[kFullPathSize];
  r.subDir = 2;
  EXPECT_TRUE(buildSongPath(dirs, r, fullPath));
  EXPECT_STREQ(fullPath, "D:\\MUSIC\\JAZZ\\SONG1.MP3");
  r.subDir = 0;
  EXPECT_TRUE(buildSongPath(dirs, r, fullPath));
  EXPECT_STREQ(fullPath, "D:\\MUSIC\\SONG1.MP3");
  r.subDir = 3;  // not in the header
  EXPECT_FALSE(buildSongPath(dirs, r, fullPath));
  EXPECT_STREQ(fullPath, "");

  // The longest names a header can hold, with an unterminated file name.
  CatalogueHeader header;
  header.numSubs = 1;
  std::memset(header.baseDir, 'B', kBaseDirSize - 1);
  std::memset(header.subs[0], 'S', kSubNameSize - 1);
  header.first = 2 + 50 + 9;  // both names whole
  DirList longest;
  fillDirList(header, &longest);
  std::memset(r.fileName, 'F', sizeof r.fileName);
  r.subDir = 1;
  ASSERT_TRUE(buildSongPath(longest, r, fullPath));
  EXPECT_EQ(std::string(fullPath), std::string(49, 'B') + "\\" +
                                       std::string(8, 'S') + "\\" +
                                       std::string(13, 'F'));

  // A table filled some other way with a longer name is refused, not cut.
  DirList tooLong;
  tooLong.myDirs[0].reset(new char[80]);
  std::memset(tooLong.myDirs[0].get(), 'X', 79);
  tooLong.myDirs[0][79] = '\0';
  tooLong.numDirs = 1;
  r.subDir = 0;
  EXPECT_FALSE(buildSongPath(tooLong, r, fullPath));
  EXPECT_STREQ(fullPath, "");
}

}  // namespace
