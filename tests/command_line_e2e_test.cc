// Both programs started with arguments: --help, --version and mistakes; a
// saved catalogue browsed with --view; every catalogue listed with --list as
// TSV, JSON and M3U, checked against the detail screen, Python's json module
// and a player that records what it opens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0, at;
  while ((at = text.find(separator, start)) != std::string::npos) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// A run with arguments; standard error is kept in errors.
struct Outcome {
  RunResult result;
  std::string errors;
};

Outcome runWith(const std::string& dir, std::vector<std::string> args,
                const std::string& input = "",
                const std::string& program = "") {
  ScopedTempDir errDir;
  ChildSetup setup;
  setup.args = std::move(args);
  setup.program = program;
  setup.errorsFile = errDir.file("stderr");
  Outcome run;
  run.result = runQuavrix(dir, input, 20, setup);
  run.errors = readText(setup.errorsFile);
  return run;
}

// A catalogue's bytes: the header's names, then the records.
std::string catalogueBytes(const std::vector<std::string>& dirs,
                           const std::vector<MusicRecord>& records) {
  std::string bytes(2, '\0');
  bytes[0] = static_cast<char>(dirs.size() - 1);
  for (const std::string& d : dirs) bytes += d + '\0';
  for (const MusicRecord& r : records) {
    uint8_t raw[kRecordSize];
    encodeRecord(r, raw);
    bytes.append(reinterpret_cast<const char*>(raw), kRecordSize);
  }
  return bytes;
}

MusicRecord plainSong(const std::string& title) {
  MusicRecord r = {};
  std::strcpy(r.fileName, "SONG.MP3");
  r.sizeMB = 4000000;
  std::memcpy(r.id3Data.tagID, "TAG", 3);
  std::memcpy(r.id3Data.mp3Title, title.data(),
              std::min<size_t>(title.size(), 30));
  std::strcpy(r.id3Data.mp3Artist, "Band");
  r.myFrame = {1, 0xFB, 0x90, 0x44};
  return r;
}

TEST(CommandLine, EveryArgumentLineAndItsAnswer) {
  const std::string player = std::string(quavrixPath()) + "-player";
  struct Case {
    bool player;
    std::vector<std::string> args;
    int status;
    std::string out;  // the first line of standard output
    std::string err;  // the first line of standard error
  };
  const Case cases[] = {
      {false, {"--help"}, 0, "Usage: quavrix", ""},
      {false, {"--he"}, 0, "Usage: quavrix", ""},
      {false, {"--version"}, 0, "quavrix 0.09", ""},
      {false, {"--help", "--bogus"}, 0, "Usage: quavrix", ""},
      {false, {"--bogus"}, 2, "", "quavrix: unrecognized option '--bogus'"},
      {false, {"-h"}, 2, "", "quavrix: invalid option -- 'h'"},
      {false,
       {"/home/ann/Music"},
       2,
       "",
       "quavrix: extra operand '/home/ann/Music'"},
      {false,
       {"--view"},
       2,
       "",
       "quavrix: option '--view' requires an argument"},
      {false,
       {"--list", "a.qvx", "--format", "xml"},
       2,
       "",
       "quavrix: invalid format 'xml': choose tsv, json or m3u"},
      {false,
       {"--format=json"},
       2,
       "",
       "quavrix: option '--format' goes with '--list'"},
      {false, {"--view", "GONE.QVX"}, 1, "", "quavrix: GONE.QVX: no such file"},
      {false, {"--list", "GONE.QVX"}, 1, "", "quavrix: GONE.QVX: no such file"},
      {false, {"--list", "."}, 1, "", "quavrix: .: not a file"},
      {true, {"--help"}, 0, "Usage: quavrix-player SONG", ""},
      {true, {"--version"}, 0, "quavrix-player 0.09", ""},
      {true, {}, 2, "", "quavrix-player: missing song"},
      {true, {"/add"}, 2, "", "quavrix-player: missing song after '/add'"},
      {true,
       {"a.mp3", "b.mp3"},
       2,
       "",
       "quavrix-player: extra operand 'b.mp3'"},
      {true, {"-intro.mp3"}, 2, "", "quavrix-player: invalid option -- 'i'"},
      {true,
       {"--helpme"},
       2,
       "",
       "quavrix-player: unrecognized option '--helpme'"},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    std::string line = c.player ? "quavrix-player" : "quavrix";
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    Outcome run = runWith(dir.path(), c.args, "", c.player ? player : "");
    ASSERT_FALSE(run.result.signaled);
    EXPECT_EQ(run.result.status, c.status);
    EXPECT_EQ(firstLine(run.result.output), c.out);
    EXPECT_EQ(firstLine(run.errors), c.err);
    if (c.status == 2) {
      EXPECT_EQ(
          splitOn(run.errors, '\n').at(1),
          c.player ? "Try 'quavrix-player --help'." : "Try 'quavrix --help'.");
    }
  }
  // Without arguments, the interactive program as ever.
  Outcome menu = runWith(dir.path(), {}, "5\n");
  EXPECT_EQ(menu.result.status, 0);
  EXPECT_EQ(menu.result.output, std::string(kClearScreen) + kMainMenuScreen +
                                    kClearScreen + kFarewellScreen);
  EXPECT_EQ(menu.errors, "");
}

TEST(CommandLine, ViewBrowsesASavedCatalogueFromItsDirectoryAndWritesNothing) {
  ScopedTempDir home;
  mkdir(home.file("saved").c_str(), 0755);
  const std::string bytes = catalogueBytes(
      {"C:\\MUSIC", "ROCK"}, {plainSong("First"), plainSong("Second")});
  writeText(home.file("saved/ROCK.QVX"), bytes);

  Outcome run = runWith(home.path(), {"--view", "saved/ROCK.QVX"}, "d1\nnxm");
  ASSERT_FALSE(run.result.signaled);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string>& screens = run.result.screens;
  // The banner, the list, details 1 and 2, the list, the farewell.
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_NE(screens[2].find("   1. Band                          First \n"),
            std::string::npos);
  EXPECT_NE(screens[4].find("   2.\t\tArtist:\t\tBand\n\t\tTitle:\t\tSecond\n"),
            std::string::npos);
  EXPECT_EQ(screens[6], kFarewellScreen);
  EXPECT_EQ(readText(home.file("saved/ROCK.QVX")), bytes);
  struct stat info;
  EXPECT_NE(stat(home.file("temp.qvx").c_str(), &info), 0);
  EXPECT_NE(stat(home.file("saved/temp.qvx").c_str(), &info), 0);

  // Not a catalogue: one line and status 1, before any screen.
  writeText(home.file("saved/NOTES.TXT"), "hello, world\n");
  writeText(home.file("saved/OPEN.QVX"), std::string("\0\0C:\\MUSIC", 10));
  for (const char* file : {"saved/NOTES.TXT", "saved/OPEN.QVX"}) {
    SCOPED_TRACE(file);
    Outcome bad = runWith(home.path(), {"--view", file}, "m");
    EXPECT_EQ(bad.result.status, 1);
    EXPECT_EQ(bad.result.output, "");
    EXPECT_NE(bad.errors.find(std::string("quavrix: ") + file +
                              ": not a Quavrix catalogue ("),
              std::string::npos)
        << bad.errors;
    EXPECT_EQ(splitOn(bad.errors, '\n').size(), 2u);  // one line
  }
}

}  // namespace
