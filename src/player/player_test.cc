// The quavrix-player program itself, run with fake decoders on PATH: shell
// scripts that record their arguments in $LOG.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"
#include "player/sound_output.h"
#include "support/fake_decoder.h"
#include "support/files.h"

namespace {

using Call = DecoderCall;

void touch(const std::string& path) { std::ofstream(path) << "ID3"; }

// How one run went.
struct Outcome {
  bool exited = false;  // false: killed, by the alarm when it hung
  int status = -1;
  bool waitedForKey = false;  // seen waiting for the late key
  std::string output;         // stdout and stderr
};

// One run of the player in a fresh temporary world: bin/ for decoders,
// state/ for XDG_STATE_HOME, home/ for HOME, music/ as the working
// directory.
class PlayerWorld {
  ScopedTempDir tmp_;  // first: the other members are built from it

 public:
  PlayerWorld() {
    for (const char* dir : {"bin", "state", "home", "music"}) {
      mkdir(tmp_.file(dir).c_str(), 0755);
    }
    makeSoundServerSocket(tmp_.file("run"));
  }
  std::string root(const std::string& relative) const {
    return tmp_.file(relative);
  }
  std::string bin() const { return tmp_.file("bin"); }
  std::string music(const std::string& name = "") const {
    return tmp_.file("music") + (name.empty() ? "" : "/" + name);
  }
  std::string queueFile() const { return tmp_.file("state/quavrix/queue.m3u"); }
  std::vector<Call> calls() const { return readDecoderCalls(tmp_.file("log")); }

  std::string path;                        // PATH; bin() unless a test sets it
  std::string state = tmp_.file("state");  // XDG_STATE_HOME; "" unset
  // XDG_RUNTIME_DIR, with a sound server's socket; "" unset.
  std::string runtime = tmp_.file("run");
  std::string input;    // stdin, closed after it (on a pipe)
  std::string lateKey;  // written once the player is seen waiting
  // On a pipe: stdin stays open until the player has ended, so one that
  // waits for a key hangs until the alarm kills it.
  bool holdInput = false;
  bool onTerminal = false;        // stdin, stdout, stderr a pseudo-terminal
  bool ignoreInterrupts = false;  // as the cataloguer leaves SIGINT
  // On a terminal: typed once the decoder has recorded its first call.
  std::string typeWhilePlaying;
  // Sent to the player once the decoder has recorded its first call.
  int signalWhilePlaying = 0;
  int cwdFd = -1;         // when set, the working directory instead of music/
  bool asNobody = false;  // run as nobody:nogroup, from a copy it can reach
  std::vector<std::string> extraEnv;  // "NAME=value" added
  struct termios after = {};          // the terminal's settings after the run

  Outcome run(std::vector<std::string> args);

 private:
  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"PATH=" + (path.empty() ? bin() : path),
                                    "LOG=" + tmp_.file("log"),
                                    "HOME=" + tmp_.file("home")};
    if (!state.empty()) env.push_back("XDG_STATE_HOME=" + state);
    if (!runtime.empty()) env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return env;
  }
};

// True while the process is blocked reading its standard input.
bool readingInput(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fd;
  return static_cast<bool>(in >> number >> fd) && number == SYS_read &&
         fd == "0x0";
}

bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

Outcome PlayerWorld::run(std::vector<std::string> args) {
  std::string program = QUAVRIX_PLAYER;
  if (asNobody) {
    // The build tree may lie where nobody cannot enter: run a copy.
    program = tmp_.file("quavrix-player");
    std::ifstream from(QUAVRIX_PLAYER, std::ios::binary);
    std::ofstream(program, std::ios::binary) << from.rdbuf();
    chmod(program.c_str(), 0755);
    chmod(tmp_.path().c_str(), 0755);
  }
  args.insert(args.begin(), program);
  int in[2] = {-1, -1}, out[2] = {-1, -1}, master = -1;
  if (onTerminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
  } else {
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
  }
  const std::string slave = onTerminal ? ptsname(master) : "";
  std::vector<std::string> env = environment();
  const std::string dir = music();

  // A player that has already ended must fail our write, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (onTerminal) {
      setsid();
      const int tty = open(slave.c_str(), O_RDWR);  // the controlling tty
      dup2(tty, 0), dup2(tty, 1), dup2(tty, 2);
      close(master);
    } else {
      dup2(in[0], 0), dup2(out[1], 1), dup2(out[1], 2);
      close(in[1]), close(out[0]);
    }
    if (ignoreInterrupts) signal(SIGINT, SIG_IGN);
    if (asNobody &&
        (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
         setresuid(65534, 65534, 65534) != 0)) {
      _exit(125);
    }
    if (cwdFd >= 0 ? fchdir(cwdFd) != 0 : chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    alarm(10);  // kept across exec: a hang ends as a kill, not a stuck test
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const int toPlayer = onTerminal ? master : in[1];
  const int fromPlayer = onTerminal ? master : out[0];
  if (!onTerminal) close(in[0]), close(out[1]);
  if (!input.empty()) {
    EXPECT_GT(write(toPlayer, input.data(), input.size()), 0);
  }

  Outcome outcome;
  int status = 0;
  bool reaped = false;
  if (!typeWhilePlaying.empty()) {
    EXPECT_TRUE(waitUntil([&] { return !calls().empty(); }));
    EXPECT_GT(write(toPlayer, typeWhilePlaying.data(), typeWhilePlaying.size()),
              0);
  }
  if (signalWhilePlaying != 0) {
    EXPECT_TRUE(waitUntil([&] { return !calls().empty(); }));
    kill(pid, signalWhilePlaying);
  }
  if (!lateKey.empty()) {
    // The key goes in once its read has begun: on a terminal the key mode is
    // set, whose flush drops what came before; on a pipe the player is
    // blocked reading. Unless the player ends first.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        break;
      }
      termios t{};
      if (onTerminal ? tcgetattr(master, &t) == 0 && !(t.c_lflag & ICANON)
                     : readingInput(pid)) {
        outcome.waitedForKey = true;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!reaped) {
      EXPECT_GT(write(toPlayer, lateKey.data(), lateKey.size()), 0);
    }
  }
  char buf[4096];
  if (onTerminal) {
    // The little output fits the terminal's buffer: collect it at the end.
    if (!reaped) waitpid(pid, &status, 0);
    tcgetattr(master, &after);
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) {
      outcome.output.append(buf, n);
    }
    close(master);
  } else {
    if (!holdInput) close(in[1]);
    for (ssize_t n; (n = read(fromPlayer, buf, sizeof buf)) > 0;) {
      outcome.output.append(buf, n);
    }
    close(fromPlayer);
    if (!reaped) waitpid(pid, &status, 0);
    if (holdInput) close(in[1]);
  }
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
  return outcome;
}

// A stubborn fake decoder's process id, once it has started.
pid_t decoderPid(const PlayerWorld& world) {
  pid_t pid = 0;
  std::ifstream(world.root("log.pid")) >> pid;
  return pid;
}

// False once the process has ended, as a zombie too.
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (pid <= 0 || !std::getline(stat, line)) return false;
  const size_t paren = line.rfind(')');
  return paren == std::string::npos || line.compare(paren, 3, ") Z") != 0;
}

// Waits for a process that should end within a few graces.
bool endsSoon(pid_t pid) {
  return waitUntil([&] { return !alive(pid); });
}

}  // namespace

TEST(Player, PlaysWithTheFirstDecoderInPreferenceOrder) {
  struct Case {
    const char* what;
    std::vector<const char*> decoders;  // in bin/
    const char* notExecutable;          // also in bin/, mode 644
    const char* earlierOnPath;          // in first/, ahead of bin/
    Call expected;  // after the decoder's path; "SONG" stands for the song
  };
  const Case cases[] = {
      {"all four",
       {"cvlc", "mpv", "ffplay", "mpg123"},
       nullptr,
       nullptr,
       {"mpg123", "-o", "pulse,alsa,oss", "SONG"}},
      {"no mpg123",
       {"cvlc", "mpv", "ffplay"},
       nullptr,
       nullptr,
       {"ffplay", "-nodisp", "-autoexit", "SONG"}},
      {"mpv and cvlc",
       {"cvlc", "mpv"},
       nullptr,
       nullptr,
       {"mpv", "--no-video", "SONG"}},
      {"cvlc only",
       {"cvlc"},
       nullptr,
       nullptr,
       {"cvlc", "--play-and-exit", "file://SONG"}},
      {"mpg123 not executable",
       {"mpv"},
       "mpg123",
       nullptr,
       {"mpv", "--no-video", "SONG"}},
      {"preference beats PATH order",
       {"mpg123"},
       nullptr,
       "mpv",
       {"mpg123", "-o", "pulse,alsa,oss", "SONG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld world;
    for (const char* name : c.decoders) makeFakeDecoder(world.bin(), name);
    if (c.notExecutable) makeFakeDecoder(world.bin(), c.notExecutable, false);
    world.path = world.bin();
    if (c.earlierOnPath) {
      makeFakeDecoder(world.root("first"), c.earlierOnPath);
      world.path = world.root("first") + "::" + world.bin();
    }
    mkdir(world.music("mpg123").c_str(), 0755);  // a directory, not a program
    const std::string song = world.music("song.mp3");
    touch(song);

    const Outcome outcome = world.run({song});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "");
    Call expected = c.expected;
    for (std::string& arg : expected) {
      if (arg.ends_with("SONG")) arg.replace(arg.size() - 4, 4, song);
    }
    const std::vector<Call> calls = world.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], expected);
  }
}

TEST(Player, SongNamesNeverReadAsOptions) {
  // Relative, with blanks, both quotes, a leading "-" and a "://".
  const std::string name = "-x 'it's' \"q\" a:\\b.mp3";
  struct Case {
    const char* decoder;
    const char* uriName;  // what cvlc gets for the name
  };
  const Case cases[] = {{"mpg123", nullptr},
                        {"ffplay", nullptr},
                        {"mpv", nullptr},
                        {"cvlc", "-x%20%27it%27s%27%20%22q%22%20a%3A%5Cb.mp3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decoder);
    PlayerWorld world;
    makeFakeDecoder(world.bin(), c.decoder);
    touch(world.music(name));
    world.run({"--", name});  // a leading "-" after "--"
    const std::vector<Call> calls = world.calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string expected =
        c.uriName ? "file://" + world.music(c.uriName) : world.music(name);
    EXPECT_EQ(calls[0].back(), expected);
  }
}

TEST(Player, AddQueuesAndPlayPlaysTheQueueInOrderAndEmptiesIt) {
  PlayerWorld world;
  makeFakeDecoder(world.bin(), "mpg123");
  for (const char* song : {"one.mp3", "two has blanks.mp3", "-three.mp3"}) {
    touch(world.music(song));
  }
  world.holdInput = true;  // stdin stays open: /add must not wait for it
  int waiting = 0;
  for (const char* song : {"two has blanks.mp3", "-three.mp3"}) {
    SCOPED_TRACE(song);
    const Outcome outcome = world.run({"/add", "--", song});
    EXPECT_TRUE(outcome.exited) << "/add waited for a key";
    EXPECT_EQ(outcome.status, 0);
    // One line on stdout, ending in the number that the cataloguer shows.
    ++waiting;
    EXPECT_EQ(outcome.output,
              "Queued \"" + world.music(song) +
                  "\": " + std::to_string(waiting) +
                  (waiting == 1 ? " song waiting.\n" : " songs waiting.\n"));
  }
  world.holdInput = false;
  EXPECT_TRUE(world.calls().empty());
  EXPECT_EQ(readFile(world.queueFile()),
            "#EXTM3U\n" + world.music("two has blanks.mp3") + "\n" +
                world.music("-three.mp3") + "\n");

  const Outcome outcome = world.run({"one.mp3"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "");
  const std::vector<Call> expected = {
      {"mpg123", "-o", "pulse,alsa,oss", world.music("one.mp3")},
      {"mpg123", "-o", "pulse,alsa,oss", world.music("two has blanks.mp3")},
      {"mpg123", "-o", "pulse,alsa,oss", world.music("-three.mp3")}};
  EXPECT_EQ(world.calls(), expected);
  EXPECT_EQ(readFile(world.queueFile()), "#EXTM3U\n");
}

TEST(Player, QueueLivesInTheStateDirectory) {
  struct Case {
    const char* state;  // XDG_STATE_HOME, below the world unless literal
    bool literal;
    const char* queue;  // where the queue goes, below the world
  };
  const Case cases[] = {
      {"state", false, "state/quavrix/queue.m3u"},
      {"state/not/yet/made", false, "state/not/yet/made/quavrix/queue.m3u"},
      {"", true, "home/.local/state/quavrix/queue.m3u"},
      {"relative/ignored", true, "home/.local/state/quavrix/queue.m3u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    PlayerWorld world;
    touch(world.music("a.mp3"));
    world.state = c.literal ? c.state : world.root(c.state);
    EXPECT_EQ(world.run({"/add", "a.mp3"}).status, 0);
    EXPECT_EQ(readFile(world.root(c.queue)),
              "#EXTM3U\n" + world.music("a.mp3") + "\n");
  }
}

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

TEST(Player, SkipsQueuedSongsThatHaveGoneAndKeepsPlaying) {
  PlayerWorld world;
  makeFakeDecoder(world.bin(), "ffplay");
  for (const char* song : {"first.mp3", "gone.mp3", "kept.mp3"}) {
    touch(world.music(song));
    if (song != std::string("first.mp3")) world.run({"/add", song});
  }
  unlink(world.music("gone.mp3").c_str());
  world.lateKey = "k";
  const Outcome outcome = world.run({"first.mp3"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.waitedForKey);
  EXPECT_NE(outcome.output.find("skipped \"" + world.music("gone.mp3")),
            std::string::npos)
      << outcome.output;
  const std::vector<Call> calls = world.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].back(), world.music("first.mp3"));
  EXPECT_EQ(calls[1].back(), world.music("kept.mp3"));
  EXPECT_EQ(readFile(world.queueFile()), "#EXTM3U\n");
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

TEST(Player, AQueueThatCannotBeReadIsNeverReplaced) {
  PlayerWorld world;
  touch(world.music("new.mp3"));
  ASSERT_EQ(mkdir(world.root("state/quavrix").c_str(), 0777), 0);
  chmod(world.root("state").c_str(), 0777);
  chmod(world.root("state/quavrix").c_str(), 0777);
  chmod(world.music().c_str(), 0777);
  const std::string queued = "#EXTM3U\n/music/old one.mp3\n";
  std::ofstream(world.queueFile()) << queued;
  chmod(world.queueFile().c_str(), 0);
  // Root reads any file: the player runs as nobody.
  world.asNobody = geteuid() == 0;
  if (!world.asNobody) chmod(world.queueFile().c_str(), 0);
  world.lateKey = "k";
  const Outcome outcome = world.run({"/add", "new.mp3"});
  EXPECT_TRUE(outcome.exited);
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.output.find("cannot read the queue"), std::string::npos)
      << outcome.output;
  chmod(world.queueFile().c_str(), 0644);
  EXPECT_EQ(readFile(world.queueFile()), queued);
}

// In a working directory whose path is too long to be had, a relative song
// still never reads as an option, and is not queued as a relative line.
TEST(Player, ARelativeSongIsNeverAnOptionWithoutTheWorkingDirectory) {
  PlayerWorld world;
  makeFakeDecoder(world.bin(), "mpg123");
  std::vector<int> levels = {open(world.music().c_str(), O_RDONLY)};
  const std::string level(200, 'd');
  while (levels.size() < 25) {
    mkdirat(levels.back(), level.c_str(), 0755);
    levels.push_back(openat(levels.back(), level.c_str(), O_RDONLY));
    ASSERT_GE(levels.back(), 0);
  }
  close(openat(levels.back(), "-h.mp3", O_CREAT | O_WRONLY, 0644));
  world.cwdFd = levels.back();

  Outcome outcome = world.run({"--", "-h.mp3"});  // after "--": a song
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  const std::vector<Call> calls = world.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].back(), "./-h.mp3");

  world.lateKey = "k";
  outcome = world.run({"/add", "--", "-h.mp3"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find("too long"), std::string::npos)
      << outcome.output;
  EXPECT_FALSE(std::ifstream(world.queueFile()).good());

  unlinkat(levels.back(), "-h.mp3", 0);
  for (size_t i = levels.size() - 1; i > 0; --i) {
    close(levels[i]);
    unlinkat(levels[i - 1], level.c_str(), AT_REMOVEDIR);
  }
  close(levels[0]);
}

// Names reach the terminal through the cataloguer's filter: no C1 control,
// 8-bit or in UTF-8, and no line end of the name's own.
TEST(Player, NamesOnTheTerminalCarryNoControlBytes) {
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    SCOPED_TRACE(locale);
    PlayerWorld world;
    world.onTerminal = true;
    world.extraEnv = {locale};
    world.lateKey = "k";
    const Outcome outcome =
        world.run({"/add", "x\x9b[2J\xc2\x9b\xc2\x9d\nFAKE.mp3"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("cannot queue"), std::string::npos);
    EXPECT_EQ(outcome.output.find('\x9b'), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find('\x9d'), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("\nFAKE"), std::string::npos);
  }
}
