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
#include "player/sound_output.h"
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

// A runtime directory below home with a sound server's socket in it, for
// XDG_RUNTIME_DIR: the player then tries its decoder.
std::string soundServer(const ScopedTempDir& home) {
  makeSoundServerSocket(home.file("run"));
  return home.file("run");
}

const std::string kKeyBar = "<-p   x h z c   n->";

// Quavrix on a pseudo-terminal in home, at the detail screen of song 1.
bool openSongOne(PtySession& s) {
  return s.started() && s.waitFor("5. Exit.\r\n\r\n\t") &&
         (s.type("3\r"), s.waitFor("[n]-> [l]>>")) && s.waitForKeyMode() &&
         (s.type("d"), s.waitFor("press ENTER: \t")) &&
         (s.type("1\r"), s.waitFor(kKeyBar));
}

// Types a key once the program reads single keys.
bool press(PtySession& s, const char* key) {
  if (!s.waitForKeyMode()) return false;
  s.type(key);
  return true;
}

// Leaves the detail screen and the program; true when it ended well with
// the terminal as it was.
bool leave(PtySession& s) {
  if (!press(s, "x") || !s.waitFor("[n]-> [l]>>") || !press(s, "m") ||
      !s.waitFor("5. Exit.\r\n\r\n\t")) {
    return false;
  }
  s.type("5\r");
  bool signaled = true;
  return s.waitFor("Goodbye.") && s.wait(&signaled) == 0 && !signaled &&
         sameSettings(s.settings(), s.initialSettings());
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
    ScopedEnv runtime("XDG_RUNTIME_DIR", soundServer(home));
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
  ScopedEnv runtime("XDG_RUNTIME_DIR", soundServer(home));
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
  ScopedEnv runtime("XDG_RUNTIME_DIR", soundServer(home));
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
  ScopedEnv runtime("XDG_RUNTIME_DIR", soundServer(home));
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
  EXPECT_EQ(commandOutput(listing, &ok),
            "#EXTM3U\n#EXTINF:32,Track 01 - Intro\n" + intro + "\n");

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

// ffplay with no sound output says "audio open failed" and exits 0: the
// player says in one line, on a line of its own below the key bar, that
// nothing was played and why, and waits for a key; the screen comes back
// after it. With no sound output to be seen at all it says so before any
// decoder starts.
TEST(PlayerE2e, NoSoundOutputIsSaidAndAKeyAwaited) {
  struct Case {
    const char* what;
    bool socket;
    const char* said;
    size_t calls;
  };
  const Case cases[] = {
      {"the decoder's words", true,
       "quavrix-player: nothing was played: ffplay found no sound output.", 1},
      {"none to be seen", false,
       "quavrix-player: nothing was played: no sound output found (no sound "
       "card, no PulseAudio or PipeWire server).",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir home;
    makeMusic(home, 1);
    makeFakeDecoder(home.file("bin"), "ffplay",
                    FakeDecoderKind::kNoSoundOutput);
    mkdir(home.file("empty").c_str(), 0700);
    SoundPlaces machine;  // what the player sees with no sound variables
    machine.uid = getuid();
    if (!c.socket && soundOutputMayBeThere(machine)) {
      GTEST_SKIP() << "this machine has a sound output";
    }
    ScopedEnv path("PATH", home.file("bin"));
    ScopedEnv state("XDG_STATE_HOME", home.file("state"));
    ScopedEnv log("LOG", home.file("log"));
    ScopedEnv runtime("XDG_RUNTIME_DIR",
                      c.socket ? soundServer(home) : home.file("empty"));
    // Servers named in the tester's own session count for nothing here.
    ScopedEnv pulse("PULSE_SERVER", ""), pipewire("PIPEWIRE_REMOTE", ""),
        pulseDir("PULSE_RUNTIME_PATH", ""),
        pipewireDir("PIPEWIRE_RUNTIME_DIR", "");
    PtySession s({quavrixPath()}, home.path());
    ASSERT_TRUE(openSongOne(s));
    ASSERT_TRUE(press(s, "z"));
    ASSERT_TRUE(s.waitFor("Press any key to return.\r\n")) << s.sinceMark();
    EXPECT_TRUE(s.output().ends_with(kKeyBar + "\r\n" + c.said +
                                     "\r\nPress any key to return.\r\n"))
        << s.output();
    EXPECT_EQ(readDecoderCalls(home.file("log")).size(), c.calls);
    // The key is awaited: the screen is not drawn again before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(s.sinceMark(), "");
    ASSERT_TRUE(press(s, "k"));
    ASSERT_TRUE(s.waitFor("Title 1")) << s.sinceMark();
    ASSERT_TRUE(s.waitFor(kKeyBar));
    EXPECT_TRUE(leave(s));
  }
}

// mpg123 failing (as without a sound device) with songs queued: one
// message, starting on a line of its own, once; its lines begun with a tab
// show no stand-in character; the queued songs stay queued.
TEST(PlayerE2e, AFailingDecoderIsToldOnceOnLinesOfItsOwn) {
  ScopedTempDir home;
  makeMusic(home, 3);
  makeFakeDecoder(home.file("bin"), "mpg123", FakeDecoderKind::kFailsLoudly);
  ScopedEnv path("PATH", home.file("bin"));
  ScopedEnv state("XDG_STATE_HOME", home.file("state"));
  ScopedEnv log("LOG", home.file("log"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", soundServer(home));
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    unlink(home.file("state/quavrix/queue.m3u").c_str());
    unlink(home.file("log").c_str());
    PtySession s({quavrixPath()}, home.path(),
                 {std::string("LC_ALL=") + locale});
    ASSERT_TRUE(openSongOne(s));
    // Songs 1 and 2 queued; song 3 played.
    ASSERT_TRUE(press(s, "c"));
    ASSERT_TRUE(s.waitFor("the next \"z\" plays it."));
    ASSERT_TRUE(press(s, "n"));
    ASSERT_TRUE(s.waitFor("Title 2"));
    ASSERT_TRUE(press(s, "c"));
    ASSERT_TRUE(s.waitFor("the next \"z\" plays them."));
    ASSERT_TRUE(press(s, "n"));
    ASSERT_TRUE(s.waitFor("Title 3"));
    ASSERT_TRUE(s.waitFor(kKeyBar));
    ASSERT_TRUE(press(s, "z"));
    ASSERT_TRUE(s.waitFor("Press any key to return.\r\n")) << s.sinceMark();
    const std::string song = home.file("music/SONG3.MP3");
    EXPECT_TRUE(s.output().ends_with(
        kKeyBar + "\r\nquavrix-player: mpg123 could not play \"" + song +
        "\"; it said:\r\n"
        "  High Performance MPEG Audio Player\r\n"
        "  version 1.31.2; written by others\r\n"
        "  [0:01] Stopped\r\n"
        "  " +
        kFakeDecoderComplaint +
        "\r\n2 songs stay queued. Press any key to return.\r\n"))
        << s.output();
    ASSERT_TRUE(press(s, "k"));
    ASSERT_TRUE(s.waitFor(kKeyBar));
    EXPECT_TRUE(leave(s));
    size_t told = 0;
    for (size_t at = 0;
         (at = s.output().find("could not play", at)) != std::string::npos;
         ++at) {
      ++told;
    }
    EXPECT_EQ(told, 1u);
    EXPECT_EQ(readDecoderCalls(home.file("log")).size(), 1u);
    EXPECT_EQ(readFile(home.file("state/quavrix/queue.m3u")),
              "#EXTM3U\n" + home.file("music/SONG1.MP3") + "\n" +
                  home.file("music/SONG2.MP3") + "\n");
  }
}

// A song queued is said in one line below the key bar, with the songs
// waiting, until the next key; "z" then plays them after its own.
TEST(PlayerE2e, AQueuedSongIsSaidUntilTheNextKey) {
  ScopedTempDir home;
  makeMusic(home, 2);
  makeFakeDecoder(home.file("bin"), "mpg123");
  ScopedEnv path("PATH", home.file("bin"));
  ScopedEnv state("XDG_STATE_HOME", home.file("state"));
  ScopedEnv log("LOG", home.file("log"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", soundServer(home));
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(openSongOne(s));
  ASSERT_TRUE(press(s, "c"));
  const std::string one =
      kKeyBar +
      "\r\n\t\tSONG1.MP3 was queued, 1 song waiting: the next "
      "\"z\" plays it.";
  ASSERT_TRUE(s.waitFor(one)) << s.sinceMark();
  EXPECT_TRUE(s.output().ends_with(one)) << s.output();
  ASSERT_TRUE(press(s, "c"));
  const std::string two =
      kKeyBar +
      "\r\n\t\tSONG1.MP3 was queued, 2 songs waiting: the next "
      "\"z\" plays them.";
  ASSERT_TRUE(s.waitFor(two)) << s.sinceMark();
  // The next key draws the screen without it.
  ASSERT_TRUE(press(s, "h"));
  ASSERT_TRUE(s.waitFor("press any key to exit this screen"));
  ASSERT_TRUE(press(s, "k"));
  ASSERT_TRUE(s.waitFor(kKeyBar));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(press(s, "n"));  // the end of the drawing is here
  ASSERT_TRUE(s.waitFor("Title 2"));
  ASSERT_TRUE(s.waitFor(kKeyBar));
  EXPECT_EQ(s.output().find("was queued", s.output().rfind("Title 1")),
            std::string::npos);
  ASSERT_TRUE(press(s, "z"));
  ASSERT_TRUE(s.waitFor(kKeyBar)) << s.sinceMark();
  EXPECT_TRUE(leave(s));
  const std::vector<DecoderCall> calls = readDecoderCalls(home.file("log"));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].back(), home.file("music/SONG2.MP3"));
  EXPECT_EQ(calls[1].back(), home.file("music/SONG1.MP3"));
  EXPECT_EQ(calls[2].back(), home.file("music/SONG1.MP3"));
}

// With no quavrix-player beside the program, or one that cannot be run,
// "z" and "c" say which program was looked for and where.
TEST(PlayerE2e, AMissingPlayerSaysWhatWasLookedForAndWhere) {
  ScopedTempDir home;
  makeMusic(home, 1);
  ScopedTempDir bin;
  std::ofstream(bin.file("quavrix"), std::ios::binary)
      << std::ifstream(quavrixPath(), std::ios::binary).rdbuf();
  chmod(bin.file("quavrix").c_str(), 0755);
  struct Case {
    const char* what;
    bool unrunnable;  // a quavrix-player there, not executable
    std::string said;
  };
  const Case cases[] = {
      {"missing", false,
       "The player could not be started: there is no quavrix-player in " +
           bin.path() + ". Press any key."},
      {"not executable", true,
       "The player could not be started: " + bin.file("quavrix-player") +
           " cannot be run. Press any key."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unrunnable)
      std::ofstream(bin.file("quavrix-player")) << "#!/bin/sh\n";
    PtySession s({bin.file("quavrix")}, home.path());
    ASSERT_TRUE(openSongOne(s));
    for (const char* key : {"z", "c"}) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(press(s, key));
      ASSERT_TRUE(s.waitFor(c.said)) << s.sinceMark();
      EXPECT_TRUE(s.output().ends_with(kKeyBar + "\r\n\r\n\t\t" + c.said))
          << s.output();
      ASSERT_TRUE(press(s, "k"));
      ASSERT_TRUE(s.waitFor(kKeyBar));
    }
    EXPECT_TRUE(leave(s));
  }
}

// SIGTERM to Quavrix while "c" waits for the player's answer (here the
// player waits for a key after saying that the song is gone): passed on,
// the player ends, and Quavrix ends of it with the terminal put back.
TEST(PlayerE2e, SigtermWhileQueueingEndsThePlayerAndQuavrix) {
  ScopedTempDir home;
  makeMusic(home, 1);
  unlink(home.file("music/SONG1.MP3").c_str());
  ScopedEnv state("XDG_STATE_HOME", home.file("state"));
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(openSongOne(s));
  ASSERT_TRUE(press(s, "c"));
  ASSERT_TRUE(s.waitFor("there is no such file.\r\nPress any key to return."))
      << s.sinceMark();
  ASSERT_TRUE(s.waitForKeyMode());
  s.sendSignal(SIGTERM);
  bool signaled = false;
  EXPECT_EQ(s.wait(&signaled), SIGTERM);
  EXPECT_TRUE(signaled);
  EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
  EXPECT_FALSE(std::ifstream(home.file("state/quavrix/queue.m3u")).good());
}
