// The detail screen hands songs to quavrix-player through the real program:
// "c" queues, "z" plays, with a fake decoder on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "support/command.h"
#include "support/fake_decoder.h"
#include "support/files.h"
#include "support/test_catalogue.h"

namespace {

// Sets an environment variable for the guard's lifetime; the program under
// test inherits it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A start directory with music/SONG1.MP3 ... SONGn.MP3 and a working
// catalogue of them.
void makeMusic(const ScopedTempDir& home, int numSongs) {
  mkdir(home.file("music").c_str(), 0755);
  std::vector<MusicRecord> records;
  for (int n = 1; n <= numSongs; ++n) {
    const std::string song =
        home.file("music/SONG") + std::to_string(n) + ".MP3";
    records.push_back(songRecord(n));
    writeSongFile(song, &records.back());
  }
  writeFile(home.file("temp.qvx"),
            catalogueBytes(dosPath(home.file("music")), {}, records));
}

}  // namespace

TEST(PlayerE2e, QueuedSongsPlayAfterTheOneChosen) {
  ScopedTempDir home;
  makeMusic(home, 3);
  makeFakeDecoder(home.file("bin"), "mpg123");

  RunResult r;
  {
    ScopedEnv path("PATH", home.file("bin"));
    ScopedEnv state("XDG_STATE_HOME", home.file("state"));
    ScopedEnv log("LOG", home.file("log"));
    // Song 1: queue it; song 2: queue it; song 3: play it.
    r = runQuavrix(home.path(), "3\nd1\ncncnzxm5\n");
  }
  ASSERT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 0);
  const std::vector<DecoderCall> expected = {
      {"mpg123", "-o", "pulse,alsa,oss", home.file("music/SONG3.MP3")},
      {"mpg123", "-o", "pulse,alsa,oss", home.file("music/SONG1.MP3")},
      {"mpg123", "-o", "pulse,alsa,oss", home.file("music/SONG2.MP3")}};
  EXPECT_EQ(readDecoderCalls(home.file("log")), expected);
  EXPECT_EQ(readFile(home.file("state/quavrix/queue.m3u")), "#EXTM3U\n");
  // The detail screen is drawn again after each hand-off.
  int songThree = 0;
  for (const std::string& s : r.screens) {
    songThree += s.find("   3.\t\tArtist:\t\tArtist 3\n") != std::string::npos;
  }
  EXPECT_EQ(songThree, 2);
}

TEST(PlayerE2e, CtrlCStopsTheSongAndQuavrixCarriesOn) {
  ScopedTempDir home;
  makeMusic(home, 2);
  makeFakeDecoder(home.file("bin"), "mpg123", true, /*sleeps=*/true);
  // Set here, where they replace the inherited values.
  ScopedEnv path("PATH", home.file("bin"));
  ScopedEnv state("XDG_STATE_HOME", home.file("state"));
  ScopedEnv log("LOG", home.file("log"));
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(s.started());
  const std::string keyBar = "<-p   x h z c   n->";
  auto press = [&](const char* key) {
    ASSERT_TRUE(s.waitForKeyMode());
    s.type(key);
  };
  ASSERT_TRUE(s.waitFor("5. Exit.\r\n\r\n\t"));
  s.type("3\r");
  ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
  press("d");
  ASSERT_TRUE(s.waitFor("press ENTER: \t"));
  s.type("1\r");
  ASSERT_TRUE(s.waitFor(keyBar));
  press("c");  // song 1 into the queue
  ASSERT_TRUE(s.waitFor(keyBar));
  press("n");
  ASSERT_TRUE(s.waitFor("Title 2"));
  ASSERT_TRUE(s.waitFor(keyBar));
  press("z");  // song 2 plays until Ctrl-C
  for (int i = 0; i < 500 && readDecoderCalls(home.file("log")).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(readDecoderCalls(home.file("log")).size(), 1u) << s.sinceMark();
  s.type("\x03");
  // Back on the detail screen of the same song, drawn again.
  ASSERT_TRUE(s.waitFor("Title 2")) << s.sinceMark();
  ASSERT_TRUE(s.waitFor(keyBar));
  press("x");
  ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
  press("m");
  ASSERT_TRUE(s.waitFor("5. Exit.\r\n\r\n\t"));
  s.type("5\r");
  EXPECT_TRUE(s.waitFor("Goodbye."));
  bool signaled = true;
  EXPECT_EQ(s.wait(&signaled), 0);
  EXPECT_FALSE(signaled);
  EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
  // Only song 2 was played; song 1 stays queued.
  const std::vector<DecoderCall> expected = {
      {"mpg123", "-o", "pulse,alsa,oss", "-C", home.file("music/SONG2.MP3")}};
  EXPECT_EQ(readDecoderCalls(home.file("log")), expected);
  EXPECT_EQ(readFile(home.file("state/quavrix/queue.m3u")),
            "#EXTM3U\n" + home.file("music/SONG1.MP3") + "\n");
}

// SIGTERM to the cataloguer while a song plays ends the player and its
// decoder too (one that ignores SIGTERM included), and the terminal is put
// back.
TEST(PlayerE2e, SigtermToQuavrixEndsThePlayerAndItsDecoder) {
  ScopedTempDir home;
  makeMusic(home, 1);
  makeFakeDecoder(home.file("bin"), "mpg123", FakeDecoderKind::kStubborn);
  ScopedEnv path("PATH", home.file("bin"));
  ScopedEnv state("XDG_STATE_HOME", home.file("state"));
  ScopedEnv log("LOG", home.file("log"));
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.waitFor("5. Exit.\r\n\r\n\t"));
  s.type("3\r");
  ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
  ASSERT_TRUE(s.waitForKeyMode());
  s.type("d");
  ASSERT_TRUE(s.waitFor("press ENTER: \t"));
  s.type("1\r");
  ASSERT_TRUE(s.waitFor("<-p   x h z c   n->"));
  ASSERT_TRUE(s.waitForKeyMode());
  s.type("z");
  for (int i = 0; i < 500 && readDecoderCalls(home.file("log")).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(readDecoderCalls(home.file("log")).size(), 1u) << s.sinceMark();
  pid_t decoder = 0;
  std::ifstream(home.file("log.pid")) >> decoder;
  ASSERT_GT(decoder, 0);
  s.sendSignal(SIGTERM);
  bool signaled = false;
  EXPECT_EQ(s.wait(&signaled), SIGTERM);
  EXPECT_TRUE(signaled);
  EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
  // Ended, or a zombie about to be reaped: no longer running.
  auto running = [&] {
    std::ifstream stat("/proc/" + std::to_string(decoder) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    return line.find(") Z") == std::string::npos;
  };
  // The player gives the decoder two graces before SIGKILL, each counted in
  // its own polls, which a loaded machine stretches: the wait is on the
  // clock, well beyond them.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(running()) << "the decoder outlived the cataloguer";
  if (running()) kill(decoder, SIGKILL);
}

// A file added after the build takes the 8.3 alias of a catalogued song:
// "Track 00 - Other.mp3", a copy of "Track 01 - Intro.mp3" with its time,
// is TRACK0~1.MP3 now. "z", "c" and the playlist still find the catalogued
// song, whose title the build made from its name; once it is gone, the
// other file under its alias is neither played nor queued nor listed.
TEST(PlayerE2e, AnAliasThatMovedStillGivesTheCataloguedSong) {
  ScopedTempDir home;
  mkdir(home.file("music").c_str(), 0755);
  mkdir(home.file("music/SUB").c_str(), 0755);  // so the mode menu is asked
  const std::string intro = home.file("music/Track 01 - Intro.mp3");
  const std::string other = home.file("music/Track 00 - Other.mp3");
  writeFile(intro, std::string(4000, 'a'));
  makeFakeDecoder(home.file("bin"), "mpg123");
  ScopedEnv path("PATH", home.file("bin"));
  ScopedEnv state("XDG_STATE_HOME", home.file("state"));
  ScopedEnv log("LOG", home.file("log"));
  ASSERT_EQ(runQuavrix(home.path(), "1\nmusic\ny\n2\n2\n5\n").status, 0);
  writeFile(other, readFile(intro));
  struct stat st;
  ASSERT_EQ(stat(intro.c_str(), &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};  // touch -r
  ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
  bool ok = false;

  RunResult r = runQuavrix(home.path(), "3\nd1\nczxm5\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("\t\tDOS filename:\tTRACK0~1.MP3"), std::string::npos)
      << r.output;
  const std::vector<DecoderCall> played = {
      {"mpg123", "-o", "pulse,alsa,oss", intro},
      {"mpg123", "-o", "pulse,alsa,oss", intro}};  // the one queued
  EXPECT_EQ(readDecoderCalls(home.file("log")), played);
  const std::string listing = "cd '" + home.path() + "' && '" + quavrixPath() +
                              "' --list temp.qvx --format m3u";
  EXPECT_EQ(
      commandOutput(listing, &ok),
      "#EXTM3U\n#EXTINF:32,Unknown artist - Track 01 - Intro\n" + intro + "\n");

  unlink(intro.c_str());
  unlink(home.file("log").c_str());
  r = runQuavrix(home.path(), "3\nd1\nz cqxm5\n");
  EXPECT_EQ(r.status, 0);
  for (const char* refused :
       {"This file has changed since the catalogue was built: nothing was "
        "played; press any key.",
        "This file has changed since the catalogue was built: nothing was "
        "queued; press any key."}) {
    EXPECT_NE(r.output.find(refused), std::string::npos) << refused;
  }
  EXPECT_TRUE(readDecoderCalls(home.file("log")).empty());
  EXPECT_EQ(readFile(home.file("state/quavrix/queue.m3u")).find("Other"),
            std::string::npos);
  EXPECT_TRUE(ok);
  const std::string errors = home.file("errors");
  EXPECT_EQ(commandOutput(listing + " 2> '" + errors + "'", &ok), "#EXTM3U\n");
  EXPECT_TRUE(ok);
  EXPECT_EQ(readFile(errors),
            "quavrix: song 1 (" + dosPath(home.file("music")) +
                "\\TRACK0~1.MP3): another file has its name, and no file of "
                "its directory is it; left out of the playlist\n");
}
