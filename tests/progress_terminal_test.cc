// The build run's messages on a terminal: the run waits for no key and the
// main menu clears them when it ends, so each directory's count must reach
// the screen while the run goes on, not only when it is over.
#include <gtest/gtest.h>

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
