// The quavrix-player program itself, run with fake decoders on PATH: the
// decoders it picks, the songs it hands them and the queue.
#include <fcntl.h>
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

// Each case must start exactly one decoder, once, with exactly the arguments listed. Together the
// cases fix the order mpg123, ffplay, mpv, cvlc.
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
    // A file with the preferred name but no execute permission must be passed over; otherwise
    // mpg123 would win over mpv here.
    if (c.notExecutable) makeFakeDecoder(world.bin(), c.notExecutable, false);
    world.path = world.bin();
    if (c.earlierOnPath) {
      makeFakeDecoder(world.root("first"), c.earlierOnPath);
      // The "::" leaves an empty PATH entry, which by convention stands for the working directory.
      world.path = world.root("first") + "::" + world.bin();
    }
    // The directory has the preferred decoder's name, and mode 0755 sets its execute bits, so a
    // lookup that checked only for execute permission would take it for a program.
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

// A relative name that starts with a dash must reach the decoder as an absolute path, or for cvlc
// as a file URI, so that its first character is never the dash.
TEST(Player, SongNamesNeverReadAsOptions) {
  // Relative, with blanks, both quotes, a leading "-" and a "://".
  const std::string name = "-x 'it's' \"q\" a:\\b.mp3";
  struct Case {
    const char* decoder;
    const char* uriName;  // what cvlc gets for the name
  };
  // Only cvlc gets a URI, so only its name is percent-encoded: a blank becomes %20, a single quote
  // %27, a double quote %22, the colon %3A and the backslash %5C. The dash and the dot stay as
  // they are.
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
    // The song comes last in each decoder's arguments, so the options before it, checked in the
    // test above, don't matter here.
    EXPECT_EQ(calls[0].back(), expected);
  }
}

// Follows one queue through its life: two /add runs fill it, then a play run plays the named song,
// works through the queue in order and leaves just the header line.
TEST(Player, AddQueuesAndPlayPlaysTheQueueInOrderAndEmptiesIt) {
  PlayerWorld world;
  makeFakeDecoder(world.bin(), "mpg123");
  for (const char* song : {"one.mp3", "two has blanks.mp3", "-three.mp3"}) {
    touch(world.music(song));
  }
  world.holdInput = true;  // stdin stays open: /add must not wait for it
  int waiting = 0;
  // one.mp3 is not queued. It is named on the later play command and must be heard before the
  // songs that were already waiting.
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
  // Adding a song must not start a decoder, even though one is on PATH.
  EXPECT_TRUE(world.calls().empty());
  // The lines are absolute paths, so "-three.mp3" no longer begins with a dash in the file. The
  // second /add rewrites the file and must not repeat the header.
  EXPECT_EQ(readFile(world.queueFile()),
            "#EXTM3U\n" + world.music("two has blanks.mp3") + "\n" +
                world.music("-three.mp3") + "\n");

  const Outcome outcome = world.run({"one.mp3"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, "");
  // Each song gets a decoder run of its own, rather than one run with three songs.
  const std::vector<Call> expected = {
      {"mpg123", "-o", "pulse,alsa,oss", world.music("one.mp3")},
      {"mpg123", "-o", "pulse,alsa,oss", world.music("two has blanks.mp3")},
      {"mpg123", "-o", "pulse,alsa,oss", world.music("-three.mp3")}};
  EXPECT_EQ(world.calls(), expected);
  EXPECT_EQ(readFile(world.queueFile()), "#EXTM3U\n");
}

// An absolute XDG_STATE_HOME is used, and its missing directories are made. An empty or relative
// value falls back to .local/state in the home directory.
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
    // Literal values must go through unchanged: putting the world's root before "relative/ignored"
    // would make it absolute and defeat the case.
    world.state = c.literal ? c.state : world.root(c.state);
    // This test makes no fake decoder, and /add must still succeed.
    EXPECT_EQ(world.run({"/add", "a.mp3"}).status, 0);
    EXPECT_EQ(readFile(world.root(c.queue)),
              "#EXTM3U\n" + world.music("a.mp3") + "\n");
  }
}

// A song that vanishes between queueing and its turn is reported and passed over, the one after it
// still plays, and the queue ends empty. The run nevertheless exits with 1 and waits for a key.
TEST(Player, SkipsQueuedSongsThatHaveGoneAndKeepsPlaying) {
  PlayerWorld world;
  makeFakeDecoder(world.bin(), "ffplay");
  for (const char* song : {"first.mp3", "gone.mp3", "kept.mp3"}) {
    touch(world.music(song));
    // Making one side a std::string compares the text; two plain literals would compare as
    // pointers.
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

// When the old queue cannot be read, /add must fail and leave the file's contents as they were,
// since writing a new file would lose the songs already in it.
TEST(Player, AQueueThatCannotBeReadIsNeverReplaced) {
  PlayerWorld world;
  touch(world.music("new.mp3"));
  ASSERT_EQ(mkdir(world.root("state/quavrix").c_str(), 0777), 0);
  // The umask cuts the mode given to mkdir but not the one given to chmod. With these directories
  // open to everyone, a player running as nobody can reach and replace files there, so the queue
  // file's own mode of 0 is what stops it.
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
  // Unless the test runs as root, it needs read permission back before it can compare the
  // contents.
  chmod(world.queueFile().c_str(), 0644);
  EXPECT_EQ(readFile(world.queueFile()), queued);
}

// In a working directory whose path is too long to be had, a relative song
// still never reads as an option, and is not queued as a relative line.
TEST(Player, ARelativeSongIsNeverAnOptionWithoutTheWorkingDirectory) {
  PlayerWorld world;
  makeFakeDecoder(world.bin(), "mpg123");
  // Holds an open descriptor for each depth, because the deepest directory cannot be reached by
  // its full path: 24 names of 200 letters, each with a slash, make 24 * 201 = 4824 characters,
  // more than Linux's PATH_MAX of 4096. Each level is therefore made and opened relative to the
  // one before.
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
  // Without an absolute path, the "./" in front keeps the argument from starting with a dash.
  EXPECT_EQ(calls[0].back(), "./-h.mp3");

  world.lateKey = "k";
  // Playing can use a relative name, but queueing cannot: readQueue would take the line relative
  // to the playlist's directory and so name a different file.
  outcome = world.run({"/add", "--", "-h.mp3"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find("too long"), std::string::npos)
      << outcome.output;
  // The refusal must come before any queue file is made.
  EXPECT_FALSE(std::ifstream(world.queueFile()).good());

  // Goes from the deepest level up, since AT_REMOVEDIR removes only an empty directory. Each one
  // is removed through its parent's descriptor, so levels[0] is closed but not removed.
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
    // The name holds the bare byte 9B, then C2 9B and C2 9D, the UTF-8 forms of U+009B and U+009D,
    // then a newline. The run fails, and its "cannot queue" message is what carries the name to
    // the terminal.
    const Outcome outcome =
        world.run({"/add", "x\x9b[2J\xc2\x9b\xc2\x9d\nFAKE.mp3"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("cannot queue"), std::string::npos);
    EXPECT_EQ(outcome.output.find('\x9b'), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find('\x9d'), std::string::npos) << outcome.output;
    // The message may have line ends of its own; only one taken from the name would put FAKE at
    // the start of a line.
    EXPECT_EQ(outcome.output.find("\nFAKE"), std::string::npos);
  }
}
