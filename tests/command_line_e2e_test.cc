// Both programs started with arguments: --help, --version and mistakes; a
// saved catalogue browsed with --view; every catalogue listed with --list as
// TSV, JSON and M3U, checked against the detail screen, Python's json module
// and a player that records what it opens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "support/command.h"
#include "support/files.h"

namespace {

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
  run.errors = readFile(setup.errorsFile);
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
    std::string out;       // the first line of standard output
    std::string err;       // the first line of standard error
    bool started = false;  // status 2 from a run that could not start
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
       "quavrix: invalid format 'xml': choose tsv, json, m3u or m3u8"},
      {false,
       {"--format=json"},
       2,
       "",
       "quavrix: option '--format' goes with '--list'"},
      {false, {"--view", "GONE.QVX"}, 1, "", "quavrix: GONE.QVX: no such file"},
      {false, {"--list", "GONE.QVX"}, 1, "", "quavrix: GONE.QVX: no such file"},
      // A directory is listed from its files; this one holds none.
      {false,
       {"--list", "."},
       0,
       "number\tdirectory\tfile\tpath\tsize\ttime\ttitle\tartist\talbum\t"
       "year\tcomment\ttrack\tgenre\tversion\tlayer\tbitrate\tsamplerate\t"
       "crc\tpadding\tseconds\tvbr",
       ""},
      {false,
       {"--list", ".", "GONE.QVX"},
       1,
       "number\tdirectory\tfile\tpath\tsize\ttime\ttitle\tartist\talbum\t"
       "year\tcomment\ttrack\tgenre\tversion\tlayer\tbitrate\tsamplerate\t"
       "crc\tpadding\tseconds\tvbr",
       "quavrix: GONE.QVX: no such file"},
      {false,
       {"--build", "GONE"},
       2,
       "",
       "quavrix: GONE: no such directory",
       true},
      {false,
       {"--build", ".", "--mode", "deep"},
       2,
       "",
       "quavrix: invalid mode 'deep': choose all, base or subdirs"},
      {false,
       {"--mode=base"},
       2,
       "",
       "quavrix: option '--mode' goes with '--build'"},
      {false,
       {"--build", ".", "--each", "--output", "x"},
       2,
       "",
       "quavrix: options '--output' and '--each' cannot be used together"},
      {false,
       {"--build", ".", "--output", "x.$$$"},
       2,
       "",
       "quavrix: x.$$$: the extension .$$$ is the part file's",
       true},
      {false,
       {"--build", ".", "--output", "nowhere/x"},
       2,
       "",
       "quavrix: nowhere/x.QVX: cannot be written: no such file",
       true},
      // No control of a name reaches the message raw, C1 (raw or UTF-8)
      // included; its UTF-8 letters stay.
      {false,
       {"--list",
        "A\x9b"
        "31mB\x1b]0;x.QVX"},
       1,
       "",
       "quavrix: A?31mB?]0;x.QVX: no such file"},
      {false,
       {"--view",
        "C\xc2\x9d"
        "0;t\xc2\x9b"
        "D.QVX"},
       1,
       "",
       "quavrix: C?0;t?D.QVX: no such file"},
      {false,
       {"--list", "Caf\xc3\xa9.QVX"},
       1,
       "",
       "quavrix: Caf\xc3\xa9.QVX: no such file"},
      {false,
       {"--bogus\xc2\x85x"},
       2,
       "",
       "quavrix: unrecognized option '--bogus?x'"},
      {false,
       {"--list", "LOOP.QVX"},
       1,
       "",
       "quavrix: LOOP.QVX: too many levels of symbolic links"},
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
       {"a.mp3",
        "b\x9b"
        "2J.mp3"},
       2,
       "",
       "quavrix-player: extra operand 'b?2J.mp3'"},
      {true,
       {"--helpme"},
       2,
       "",
       "quavrix-player: unrecognized option '--helpme'"},
  };
  ScopedTempDir dir;
  ASSERT_EQ(symlink("LOOP.QVX", dir.file("LOOP.QVX").c_str()), 0);
  for (const Case& c : cases) {
    std::string line = c.player ? "quavrix-player" : "quavrix";
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    Outcome run = runWith(dir.path(), c.args, "", c.player ? player : "");
    ASSERT_FALSE(run.result.signaled);
    EXPECT_EQ(run.result.status, c.status);
    EXPECT_EQ(firstLine(run.result.output), c.out);
    EXPECT_EQ(firstLine(run.errors), c.err);
    if (c.status == 2 && !c.started) {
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
  writeFile(home.file("saved/ROCK.QVX"), bytes);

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
  EXPECT_EQ(readFile(home.file("saved/ROCK.QVX")), bytes);
  struct stat info;
  EXPECT_NE(stat(home.file("temp.qvx").c_str(), &info), 0);
  EXPECT_NE(stat(home.file("saved/temp.qvx").c_str(), &info), 0);

  // Not a catalogue: one line and status 1, before any screen.
  writeFile(home.file("saved/NOTES.TXT"), "hello, world\n");
  writeFile(home.file("saved/OPEN.QVX"), std::string("\0\0C:\\MUSIC", 10));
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

namespace {

// The TSV listing cut into rows of fields, the header row first.
std::vector<std::vector<std::string>> tsvRows(const std::string& tsv) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : splitOn(tsv, '\n')) {
    if (!line.empty()) rows.push_back(splitOn(line, '\t'));
  }
  return rows;
}

// The text after `label` on the detail screen, up to the line's end.
std::string shownAfter(const std::string& screen, const std::string& label) {
  const size_t at = screen.find(label);
  if (at == std::string::npos) return "missing " + label;
  const size_t start = at + label.size();
  return screen.substr(start, screen.find('\n', start) - start);
}

// The detail screen's bytes as the listing writes them: Latin-1 letters in
// UTF-8 (the fixtures hold no CP1252 or control bytes) and no zero bytes.
std::string asUtf8(const std::string& shown) {
  std::string text;
  for (char c : shown) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == 0) continue;
    if (b < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

// What the listing's fields must be, read off one detail screen.
std::map<std::string, std::string> detailFields(const std::string& screen) {
  std::map<std::string, std::string> f;
  const size_t dot = screen.find(".\t\tArtist:");
  const size_t lineStart = screen.rfind('\n', dot) + 1;
  f["number"] = screen.substr(lineStart, dot - lineStart);
  f["number"].erase(0, f["number"].find_first_not_of(' '));
  f["artist"] = asUtf8(shownAfter(screen, "\t\tArtist:\t\t"));
  f["title"] = asUtf8(shownAfter(screen, "\t\tTitle:\t\t"));
  f["album"] = asUtf8(shownAfter(screen, "\t\tAlbum:\t\t"));
  f["comment"] = asUtf8(shownAfter(screen, "\t\tComment:\t"));
  f["year"] = asUtf8(shownAfter(screen, "\t\tYear:\t\t"));
  f["file"] = shownAfter(screen, "\t\tDOS filename:\t");
  const std::string base = shownAfter(screen, "\t\tBase directory:\t");
  const std::string sub = shownAfter(screen, "\t\tSub-directory:\t");
  f["directory"] = sub == base ? base : base + "\\" + sub;
  f["version"] = shownAfter(screen, "\t\tMPEG version:\t");
  f["layer"] = shownAfter(screen, "\t\tMPEG layer:\t");
  f["crc"] =
      shownAfter(screen, "\t\tProtection bit:\t") == "Set" ? "yes" : "no";
  std::string rate = shownAfter(screen, "\t\tBit rate:\t");
  f["bitrate"] = rate.substr(0, rate.find(" kBit"));
  rate = shownAfter(screen, "\t\tSampling rate:\t");
  f["samplerate"] = rate.substr(0, rate.find(" kHz"));
  f["padding"] = shownAfter(screen, "\t\tPadding bit:\t") == "One" ? "1" : "0";
  int minutes = 0, seconds = 0;
  std::sscanf(shownAfter(screen, "\t\tSong length:\t").c_str(), "%d min %d",
              &minutes, &seconds);
  f["seconds"] = std::to_string(minutes * 60 + seconds);
  f["size MB"] = shownAfter(screen, "\t\tFile size:\t");
  f["time shown"] = shownAfter(screen, "\t\tFile time:\t") + " " +
                    shownAfter(screen, "\t\tFile date:\t");
  return f;
}

// The listing's size and ISO time written the detail screen's way.
void screenForms(std::map<std::string, std::string>* row) {
  char text[64];
  std::snprintf(text, sizeof text, "%3.2lfMB",
                std::stod((*row)["size"]) / 1048576.0);
  (*row)["size MB"] = text;
  unsigned y, mo, d, h, mi, s;
  if (std::sscanf((*row)["time"].c_str(), "%u-%u-%uT%u:%u:%u", &y, &mo, &d, &h,
                  &mi, &s) == 6) {
    std::snprintf(text, sizeof text, "%u:%u:%u %u/%u/%u", h, mi, s, mo, d, y);
    (*row)["time shown"] = text;
  }
}

// Runs python3 over a file with a program that reads it from sys.argv[1].
std::string python(const std::string& program, const std::string& file) {
  return commandOutput("PYTHONIOENCODING=utf-8 python3 -c '" + program + "' '" +
                       file + "' 2>&1");
}

// Prints the JSON listing as TSV lines, the way the TSV listing writes each
// value, so that the two can be compared whole.
const char kJsonAsTsv[] =
    "import json, sys\n"
    "def text(v):\n"
    "    if v is None: return \"\"\n"
    "    if v is True: return \"yes\"\n"
    "    if v is False: return \"no\"\n"
    "    return str(v)\n"
    "songs = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
    "for s in songs:\n"
    "    print(\"\\t\".join(text(v) for v in s.values()))\n";

// A player that plays a playlist as mpv would: every line that is not a
// comment names a file, which it opens, or notes as missing.
const char kFakePlayer[] =
    "#!/bin/sh\n"
    "while IFS= read -r line; do\n"
    "  case $line in '#'*|'') continue ;; esac\n"
    "  if [ -r \"$line\" ]; then echo \"opened $line\"\n"
    "  else echo \"missing $line\"; fi\n"
    "done < \"$1\"\n";

}  // namespace

TEST(CommandLine, ListAgreesWithTheDetailScreenOnRealFiles) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  ScopedTempDir home;
  const std::string music = home.file("music");
  mkdir(music.c_str(), 0755);
  const int made =
      std::system(("sh '" QUAVRIX_SOURCE_DIR "/tests/fixtures/make_mp3s.sh' '" +
                   music + "' >/dev/null")
                      .c_str());
  if (WIFEXITED(made) && WEXITSTATUS(made) == 77) {
    GTEST_SKIP() << "an encoder or tagger is not installed";
  }
  ASSERT_EQ(made, 0);
  // A subdirectory with a song whose ID3v1.1 tag holds Latin-1 letters and
  // a track, and a long Linux name that the Disk sees by its 8.3 alias.
  mkdir((music + "/Latin").c_str(), 0755);
  const std::string accented = music + "/Latin/Caf\xc3\xa9 Noir.mp3";
  ASSERT_EQ(
      std::system(("cp '" + music + "/F44.MP3' '" + accented +
                   "' && eyeD3 --quiet --v1 -t 'Caf\xc3\xa9 Noir' -a "
                   "'Zo\xc3\xab' -A 'Na\xc3\xafve' -n 3 -G 17 --to-v1.1 '" +
                   accented + "' >/dev/null 2>&1")
                      .c_str()),
      0);

  const RunResult build = runQuavrix(home.path(), "1\nmusic\ny\n1\n2\n5\n");
  ASSERT_EQ(build.status, 0);
  Outcome tsv = runWith(home.path(), {"--list", "temp.qvx"});
  ASSERT_EQ(tsv.result.status, 0);
  EXPECT_EQ(tsv.errors, "");
  const auto rows = tsvRows(tsv.result.output);
  ASSERT_GE(rows.size(), 20u);
  const std::vector<std::string>& names = rows[0];

  // Every song's detail screen, stepping from the first with "n".
  std::string keys = "3\nd1\n";
  for (size_t k = 2; k < rows.size(); ++k) keys += "n";
  const RunResult shown = runQuavrix(home.path(), keys + "xm5\n");
  std::vector<std::string> details;
  for (const std::string& screen : shown.screens) {
    if (screen.find(".\t\tArtist:") != std::string::npos) {
      details.push_back(screen);
    }
  }
  ASSERT_EQ(details.size(), rows.size() - 1);
  bool sawAccent = false;
  for (size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), names.size());
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < names.size(); ++i) row[names[i]] = rows[k][i];
    SCOPED_TRACE(row["file"]);
    screenForms(&row);
    for (const auto& [name, value] : detailFields(details[k - 1])) {
      // Where the screen shows a stand-in, the song has no such text.
      const bool standIn = value == "Unknown title" ||
                           value == "Unknown artist" ||
                           value == "Unknown album" || value == "No comment";
      EXPECT_EQ(row[name], standIn ? "" : value) << name;
    }
    if (row["title"] == "Caf\xc3\xa9 Noir") {
      sawAccent = true;
      EXPECT_EQ(row["artist"], "Zo\xc3\xab");
      EXPECT_EQ(row["track"], "3");
      EXPECT_EQ(row["genre"], "17");
      EXPECT_EQ(row["directory"].substr(row["directory"].size() - 6),
                "\\Latin");
    }
  }
  EXPECT_TRUE(sawAccent);

  // The JSON, read by Python's json module, says what the TSV says.
  Outcome json = runWith(home.path(), {"--list", "temp.qvx", "--format=json"});
  ASSERT_EQ(json.result.status, 0);
  writeFile(home.file("list.json"), json.result.output);
  const std::string tsvBody =
      tsv.result.output.substr(tsv.result.output.find('\n') + 1);
  EXPECT_EQ(python(kJsonAsTsv, home.file("list.json")), tsvBody);

  // The playlist, played by a player that records what it opens.
  Outcome m3u = runWith(home.path(), {"--list", "temp.qvx", "--format", "m3u"});
  ASSERT_EQ(m3u.result.status, 0);
  writeFile(home.file("list.m3u"), m3u.result.output);
  writeFile(home.file("player"), kFakePlayer);
  const std::string opened = commandOutput("sh '" + home.file("player") +
                                           "' '" + home.file("list.m3u") + "'");
  std::string expected;
  for (size_t k = 1; k < rows.size(); ++k) {
    const std::string& file = rows[k][2];
    expected +=
        "opened " +
        (file.find('~') != std::string::npos ? accented : music + "/" + file) +
        "\n";
  }
  EXPECT_EQ(opened, expected);
  EXPECT_EQ(m3u.result.output.substr(0, 8), "#EXTM3U\n");
}

namespace {

// Bytes meant to break a listing: every control byte, quotes, backslashes,
// escape sequences, CP1252's gaps and high bytes, and no terminator.
std::string hostileBytes(size_t n, int seed) {
  const std::string pool =
      std::string("\t\n\r\x1b[2J\"\\\x7f\x81\x8d\x9d\xff", 15) +
      std::string("\0\x01\x08\x0b\x0c\x1f", 6) + "\xe9\x80\x93 \"],{}%#";
  std::string bytes;
  for (size_t i = 0; i < n; ++i)
    bytes += pool[(seed * 7 + i * 5) % pool.size()];
  bytes[0] = 'A';  // past the clean-up's first-byte test, so the rest shows
  return bytes;
}

MusicRecord hostileSong(int seed, int16_t subDir) {
  MusicRecord r;
  std::memset(&r, 0, sizeof r);
  std::string bytes = hostileBytes(kFileNameSize, seed);
  std::memcpy(r.fileName, bytes.data(), kFileNameSize);
  r.subDir = subDir;
  r.sizeMB = -5 + seed;
  Mp3Info& t = r.id3Data;
  std::memcpy(t.tagID, "TAG", 3);
  for (char* field : {t.mp3Title, t.mp3Artist, t.mp3Album, t.mp3Comment}) {
    bytes = hostileBytes(30, seed++);
    std::memcpy(field, bytes.data(), 30);
  }
  bytes = hostileBytes(4, seed);
  std::memcpy(t.mp3Year, bytes.data(), 4);
  r.myFrame = {0, static_cast<uint8_t>(0xE0 + seed),
               static_cast<uint8_t>(seed * 37), 0};
  r.ft = {static_cast<uint16_t>(0xFFFF - seed), static_cast<uint16_t>(seed)};
  return r;
}

// True when every byte is valid in `encoding` and no control byte but the
// line end (and the tab, with `tabs`) is there.
std::string checkText(const std::string& text, bool tabs,
                      const std::string& encoding = "utf-8") {
  const std::string script =
      "import sys\n"
      "t = open(sys.argv[1], \"rb\").read().decode(\"" +
      encoding +
      "\")\n"
      "bad = [c for c in t if (ord(c) < 32 or ord(c) == 127)"
      " and c != \"\\n\"" +
      std::string(tabs ? " and c != \"\\t\"" : "") +
      "]\nprint(\"clean\" if not bad else repr(bad))\n";
  return python(script, text);
}

}  // namespace

TEST(CommandLine, ListWithstandsHostileBytesInEveryTextField) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  ScopedTempDir home;
  // Header names without white space, which would shift the records.
  std::vector<std::string> dirs = {"C:\\\x1b]0;x\x07\"\\\x9d\xff",
                                   "\x81\x01\"\\{", "]%#\x7f"};
  std::vector<MusicRecord> records;
  for (int k = 0; k < 12; ++k) records.push_back(hostileSong(k, k % 4));
  writeFile(home.file("EVIL.QVX"), catalogueBytes(dirs, records));

  const size_t numSongs = records.size();
  // Under Wine m3u is in the ANSI code page, Windows-1252 there.
  const bool windows = std::getenv("QUAVRIX_WINEPREFIX") != nullptr;
  for (const char* format : {"tsv", "json", "m3u", "m3u8"}) {
    SCOPED_TRACE(format);
    Outcome run =
        runWith(home.path(), {"--list", "EVIL.QVX", "--format", format});
    ASSERT_EQ(run.result.status, 0);
    const bool m3u =
        std::string(format) == "m3u" || std::string(format) == "m3u8";
    // No song's file is there: the playlist leaves each out with a line.
    if (!m3u) {
      EXPECT_EQ(run.errors, "");
    }
    const std::string& out = run.result.output;
    const std::string file = home.file(std::string("evil.") + format);
    writeFile(file, out);
    EXPECT_EQ(
        checkText(file, std::string(format) == "tsv",
                  windows && std::string(format) == "m3u" ? "cp1252" : "utf-8"),
        "clean\n");
    const std::vector<std::string> lines = splitOn(out, '\n');
    if (std::string(format) == "tsv") {
      ASSERT_EQ(lines.size(), numSongs + 2);  // the header, the songs, ""
      for (const std::string& line : lines) {
        if (!line.empty()) {
          EXPECT_EQ(splitOn(line, '\t').size(), 21u) << line;
        }
      }
    } else if (std::string(format) == "json") {
      EXPECT_EQ(
          python("import json, sys\n"
                 "songs = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
                 "print(len(songs), set(len(s) for s in songs))\n",
                 file),
          std::to_string(numSongs) + " {21}\n");
    } else {
      EXPECT_EQ(out, "#EXTM3U\n");
      const std::string errors = home.file("evil.errors");
      writeFile(errors, run.errors);
      EXPECT_EQ(checkText(errors, false), "clean\n");
      const std::vector<std::string> notes = splitOn(run.errors, '\n');
      ASSERT_EQ(notes.size(), numSongs + 1);
      for (size_t k = 0; k < numSongs; ++k) {
        EXPECT_EQ(
            notes[k].rfind("quavrix: song " + std::to_string(k + 1) + " (", 0),
            0u)
            << notes[k];
      }
    }
  }
}

TEST(CommandLine, ListEndsQuietlyWhenItsReaderDoesAndSaysWhenItCannotWrite) {
  ScopedTempDir home;
  // Far more than a pipe holds.
  std::vector<MusicRecord> records(20000, plainSong("Song"));
  writeFile(home.file("BIG.QVX"), catalogueBytes({"C:\\M"}, records));
  const std::string quavrix = quavrixPath();
  // head takes two lines and goes; the listing must then end by itself,
  // with status 0 and not a word.
  const std::string piped =
      commandOutput("cd '" + home.path() + "' && ('" + quavrix +
                    "' --list BIG.QVX 2>errors; echo $? >status) | head -n 2");
  EXPECT_EQ(piped.substr(0, 7), "number\t");
  EXPECT_NE(piped.find("\n1\t"), std::string::npos);
  EXPECT_EQ(readFile(home.file("status")), "0\n");
  EXPECT_EQ(readFile(home.file("errors")), "");

  const std::string full =
      commandOutput("cd '" + home.path() + "' && '" + quavrix +
                    "' --list BIG.QVX 2>&1 >/dev/full; echo $?");
  EXPECT_EQ(full, "quavrix: write error: no space left on the device\n1\n");
  const std::string closed =
      commandOutput("cd '" + home.path() + "' && '" + quavrix +
                    "' --list BIG.QVX 2>&1 >&-; echo $?");
  EXPECT_EQ(closed, "quavrix: write error: bad file descriptor\n1\n");

  // Past the file-size limit (ulimit -f) the listing is not killed halfway
  // through the file: the write fails and it says so.
  const std::string limited =
      commandOutput("cd '" + home.path() + "' && (ulimit -f 8; '" + quavrix +
                    "' --list BIG.QVX >cut.tsv 2>errors; echo $?)");
  EXPECT_EQ(limited, "1\n");
  EXPECT_EQ(readFile(home.file("errors")),
            "quavrix: write error: file too large\n");
}
