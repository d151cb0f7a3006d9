// The quavrix-player program itself, run with fake decoders on PATH: how a
// decoder's run ends (a key, Ctrl-C, a stubborn decoder, its complaints, no
// sound output) and the key wait after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "player/sound_output.h"
#include "player_world.h"
#include "support/fake_decoder.h"
#include "support/files.h"

TEST(Player, TellsWhatIsMissingAndWaitsForAKey) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool withDecoder;
    const char* words;
  };
  const Case cases[] = {
      {"no decoder", {"a.mp3"}, false, "sudo apt-get install mpg123"},
      {"missing song", {"gone.mp3"}, true, "no such file"},
      {"a directory", {"folder"}, true, "not a regular file"},
      {"queue a missing song", {"/add", "gone.mp3"}, true, "no such file"},
      {"queue a directory", {"/add", "folder"}, true, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld world;
    if (c.withDecoder) makeFakeDecoder(world.bin(), "mpg123");
    touch(world.music("a.mp3"));
    mkdir(world.music("folder").c_str(), 0755);
    world.lateKey = "k";
    const Outcome outcome = world.run(c.args);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.waitedForKey);
    EXPECT_NE(outcome.output.find(c.words), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("Press any key"), std::string::npos);
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'),
              2);
    EXPECT_TRUE(world.calls().empty());
    EXPECT_FALSE(std::ifstream(world.queueFile()).good());
  }
}

TEST(Player, EndOfInputEndsTheKeyWait) {
  PlayerWorld world;  // no decoder; stdin is an empty, closed pipe
  touch(world.music("a.mp3"));
  const Outcome outcome = world.run({"a.mp3"});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 1);
}

TEST(Player, OnATerminalTheKeyIsOnePressWithoutEchoAndSettingsComeBack) {
  PlayerWorld world;  // no decoder
  touch(world.music("a.mp3"));
  world.onTerminal = true;
  world.lateKey = "k";  // no ENTER: a line-mode read would never return
  const Outcome outcome = world.run({"a.mp3"});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.waitedForKey);
  // Nothing after the prompt: the key was not echoed.
  EXPECT_TRUE(outcome.output.ends_with("Press any key to return.\r\n"))
      << outcome.output;
  EXPECT_TRUE(world.after.c_lflag & ICANON);
  EXPECT_TRUE(world.after.c_lflag & ECHO);
}

TEST(Player, CtrlCStopsTheDecoderNotThePlayerAndKeepsTheQueue) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGINT ignored by the parent" : "SIGINT default");
    PlayerWorld world;
    makeFakeDecoder(world.bin(), "mpg123", true, /*sleeps=*/true);
    for (const char* song : {"now.mp3", "later.mp3"}) touch(world.music(song));
    world.run({"/add", "later.mp3"});
    world.onTerminal = true;
    world.ignoreInterrupts = ignored;
    world.typeWhilePlaying = "\x03";  // Ctrl-C from the terminal
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = world.run({"now.mp3"});
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(8));
    EXPECT_TRUE(outcome.exited) << "the player did not survive Ctrl-C";
    EXPECT_EQ(outcome.status, 0);
    const std::vector<Call> calls = world.calls();
    ASSERT_EQ(calls.size(), 1u);
    // On a terminal mpg123 gets its keys.
    EXPECT_EQ(calls[0], Call({"mpg123", "-o", "pulse,alsa,oss", "-C",
                              world.music("now.mp3")}));
    EXPECT_EQ(readFile(world.queueFile()),
              "#EXTM3U\n" + world.music("later.mp3") + "\n");
  }
}

// A decoder that ignores Ctrl-C and SIGTERM (mpg123 on OpenAL without a
// sound device does) still ends: the player escalates to SIGKILL.
TEST(Player, AStubbornDecoderIsAlwaysStopped) {
  struct Case {
    const char* what;
    bool ctrlC;  // typed on the terminal; else the signal is sent
    int sig;
    bool playerDies;  // of that signal, after the decoder
  };
  const Case cases[] = {{"Ctrl-C", true, SIGINT, false},
                        {"SIGTERM", false, SIGTERM, true},
                        {"SIGHUP", false, SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld world;
    makeFakeDecoder(world.bin(), "mpg123", FakeDecoderKind::kStubborn);
    touch(world.music("now.mp3"));
    world.onTerminal = c.ctrlC;
    if (c.ctrlC) {
      world.typeWhilePlaying = "\x03";
    } else {
      world.signalWhilePlaying = c.sig;
    }
    const Outcome outcome = world.run({"now.mp3"});
    const pid_t decoder = decoderPid(world);
    ASSERT_GT(decoder, 0);
    EXPECT_TRUE(endsSoon(decoder)) << "the decoder outlived the player";
    if (alive(decoder)) kill(decoder, SIGKILL);
    if (c.playerDies) {
      EXPECT_FALSE(outcome.exited) << "status " << outcome.status;
    } else {
      EXPECT_TRUE(outcome.exited);
      EXPECT_EQ(outcome.status, 0);
    }
    EXPECT_EQ(world.calls().size(), 1u);
  }
}

// What a failing decoder writes to its stderr is not painted over the
// screen while it runs: it is shown after it ends, below a line of the
// player's own, as a terminal would have shown it, and a key is awaited.
// The run stops there: a decoder that fails for one song would fail for
// every queued one, and the same words would be said once a song.
TEST(Player, ADecodersComplaintsShowOnceBelowALineAfterItEnds) {
  for (int queued : {0, 1, 2}) {
    SCOPED_TRACE(queued);
    PlayerWorld world;
    makeFakeDecoder(world.bin(), "mpg123", FakeDecoderKind::kFailsLoudly);
    touch(world.music("a.mp3"));
    std::string queue = "#EXTM3U\n";
    for (int n = 1; n <= queued; ++n) {
      const std::string song = "q" + std::to_string(n) + ".mp3";
      touch(world.music(song));
      world.run({"/add", song});
      queue += world.music(song) + "\n";
    }
    world.lateKey = "k";
    const Outcome outcome = world.run({"a.mp3"});
    EXPECT_TRUE(outcome.waitedForKey);
    EXPECT_EQ(outcome.status, 1);
    const char* stay[] = {"", "1 song stays queued. ", "2 songs stay queued. "};
    EXPECT_EQ(outcome.output, "quavrix-player: mpg123 could not play \"" +
                                  world.music("a.mp3") +
                                  "\"; it said:\n"
                                  "  High Performance MPEG Audio Player\n"
                                  "  version 1.31.2; written by others\n"
                                  "  [0:01] Stopped\n"
                                  "  " +
                                  kFakeDecoderComplaint + "\n" + stay[queued] +
                                  "Press any key to return.\n");
    EXPECT_EQ(world.calls().size(), 1u);
    if (queued > 0) {
      EXPECT_EQ(readFile(world.queueFile()), queue);
    }
  }
}

// A decoder that found no sound output fails, whatever its exit status
// (ffplay's is 0): one line says that nothing was played and why, a key is
// awaited, and a song taken from the queue goes back to it. With no sound
// output to be seen at all, no decoder is started.
TEST(Player, NoSoundOutputIsSaidInOneLine) {
  struct Case {
    const char* what;
    bool socket;       // a sound server's socket in XDG_RUNTIME_DIR
    bool queuedFirst;  // a song played, then the queued one fails
    std::string said;
    size_t calls;
  };
  const Case cases[] = {
      {"decoder says so", true, false,
       "quavrix-player: nothing was played: ffplay found no sound "
       "output.\n1 song stays queued. Press any key to return.\n",
       1},
      {"none to be seen", false, false,
       "quavrix-player: nothing was played: no sound output found (no sound "
       "card, no PulseAudio or PipeWire server).\n1 song stays queued. Press "
       "any key to return.\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundPlaces machine;  // the player gets no sound variables
    machine.uid = getuid();
    if (!c.socket && soundOutputMayBeThere(machine)) {
      GTEST_SKIP() << "this machine has a sound output";
    }
    PlayerWorld world;
    makeFakeDecoder(world.bin(), "ffplay", FakeDecoderKind::kNoSoundOutput);
    touch(world.music("a.mp3"));
    touch(world.music("later.mp3"));
    world.run({"/add", "later.mp3"});
    if (!c.socket) world.runtime = world.root("home");  // no socket there
    world.lateKey = "k";
    const Outcome outcome = world.run({"a.mp3"});
    EXPECT_TRUE(outcome.waitedForKey);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, c.said);
    EXPECT_EQ(world.calls().size(), c.calls);
    EXPECT_EQ(readFile(world.queueFile()),
              "#EXTM3U\n" + world.music("later.mp3") + "\n");
  }
}

// A queued song that meets no sound output, after one that played, is not
// lost: it goes back to the head of the queue.
TEST(Player, ASongThatFoundNoSoundOutputStaysQueued) {
  PlayerWorld world;
  touch(world.music("a.mp3"));
  touch(world.music("b.mp3"));
  touch(world.music("c.mp3"));
  world.run({"/add", "b.mp3"});
  world.run({"/add", "c.mp3"});
  // Plays its first song, then finds the output gone.
  makeFakeDecoder(world.bin(), "ffplay");
  std::ofstream(world.bin() + "/ffplay", std::ios::app)
      << "[ -e \"$LOG.played\" ] || { : >\"$LOG.played\"; exit 0; }\n"
         "echo 'No more combinations to try, audio open failed' >&2\n";
  world.lateKey = "k";
  const Outcome outcome = world.run({"a.mp3"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output,
            "quavrix-player: \"" + world.music("b.mp3") +
                "\" was not played: ffplay found no sound output.\n2 songs "
                "stay queued. Press any key to return.\n");
  EXPECT_EQ(world.calls().size(), 2u);
  EXPECT_EQ(
      readFile(world.queueFile()),
      "#EXTM3U\n" + world.music("b.mp3") + "\n" + world.music("c.mp3") + "\n");
}
