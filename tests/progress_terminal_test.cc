// The build run's messages on a terminal: the run waits for no key and the
// main menu clears them when it ends, so each directory's count must reach
// the screen while the run goes on, not only when it is over. A long
// listing's count of the songs it has listed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "robust_tree.h"

using namespace robust;

TEST(BuildRunOnATerminal, ShowsTheBaseDirectorysCountWhileTheRunGoesOn) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  addLongFile(home.path());  // a search in ROCK that does not end
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(s.started());
  chooseMusicOnTerminal(&s);
  s.type("2\r");
  EXPECT_TRUE(s.waitFor("MUSIC: 2"))
      << "nothing of the run was shown while BIG.MP3 was searched";
  EXPECT_EQ(s.output().find("files in ROCK"), std::string::npos)
      << "the run was over too soon to tell";
}

// A listing that runs past a second counts its songs on standard error when
// that is a terminal and its output is not; here its reader holds it up.
TEST(ListOnATerminal, CountsTheSongsWhileItRunsAndWipesTheCountAtTheEnd) {
  ScopedTempDir home;
  const std::string music = home.file("music");
  ASSERT_EQ(mkdir(music.c_str(), 0755), 0);
  constexpr int kSongs = 1500;  // far more than a pipe and a buffer hold
  for (int k = 0; k < kSongs; ++k) {
    writeFile(music + "/" + std::to_string(10000 + k) + ".mp3",
              mp3Bytes("Song " + std::to_string(k), "Band", 1));
  }
  const std::string command = std::string("exec '") + quavrixPath() +
                              "' --list music | { sleep 2; cat > list.tsv; }";
  PtySession s({"/bin/sh", "-c", command}, home.path());
  ASSERT_TRUE(s.started());
  EXPECT_TRUE(s.waitFor(" songs listed", 15000)) << s.output();
  bool signaled = false;
  EXPECT_EQ(s.wait(&signaled, 30000), 0);
  EXPECT_FALSE(signaled);
  // The last thing on the terminal wipes the count's line.
  const std::string& shown = s.output();
  const size_t count = shown.rfind("quavrix: ");
  ASSERT_NE(count, std::string::npos);
  const size_t wipe = shown.find("\r ", count);
  ASSERT_NE(wipe, std::string::npos) << shown;
  EXPECT_EQ(shown.find_first_not_of(' ', wipe + 1), shown.size() - 1);
  EXPECT_EQ(shown.back(), '\r');
  // The listing itself is whole, and knows nothing of the count.
  const std::string list = readFile(home.file("list.tsv"));
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), kSongs + 1);
  EXPECT_EQ(list.find("listed"), std::string::npos);
}
