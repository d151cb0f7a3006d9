// Whole collections from the command line: --list over a tree read from its
// files, --build written without the menus (byte for byte what commands 1
// and 2 write), --build --each, and the listing of many catalogues at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "robust_tree.h"
#include "support/command.h"
#include "support/files.h"

namespace {

struct Outcome {
  RunResult result;
  std::string errors;
};

Outcome runWith(const std::string& dir, std::vector<std::string> args,
                const ChildSetup& base = {}) {
  ScopedTempDir errDir;
  chmod(errDir.path().c_str(), 0777);  // a run as nobody writes there too
  ChildSetup setup = base;
  setup.args = std::move(args);
  setup.errorsFile = errDir.file("stderr");
  Outcome run;
  run.result = runQuavrix(dir, "", 20, setup);
  run.errors = readFile(setup.errorsFile);
  return run;
}

// The TSV listing as one map of field to value per song.
std::vector<std::map<std::string, std::string>> songsOf(
    const std::string& tsv) {
  std::vector<std::string> lines = splitOn(tsv, '\n');
  std::vector<std::map<std::string, std::string>> songs;
  if (lines.empty()) return songs;
  const std::vector<std::string> names = splitOn(lines[0], '\t');
  for (size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].empty()) continue;
    const std::vector<std::string> values = splitOn(lines[k], '\t');
    std::map<std::string, std::string> song;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
      song[names[i]] = values[i];
    }
    songs.push_back(song);
  }
  return songs;
}

std::string syncsafe(size_t n) {
  std::string bytes(4, '\0');
  for (int i = 3; i >= 0; --i, n >>= 7) bytes[i] = static_cast<char>(n & 0x7F);
  return bytes;
}

// An ID3v2.3 tag with Latin-1 title and artist, then audio, no ID3v1 tag.
std::string id3v2Song(const std::string& title, const std::string& artist) {
  std::string frames;
  for (const auto& [id, text] : {std::pair{"TIT2", title}, {"TPE1", artist}}) {
    const std::string body = std::string(1, '\0') + text;
    std::string size(4, '\0');
    for (int i = 0; i < 4; ++i) {
      size[i] = static_cast<char>((body.size() >> (24 - 8 * i)) & 0xFF);
    }
    frames += std::string(id) + size + std::string(2, '\0') + body;
  }
  std::string frame = "\xFF\xFB\x90\x44";  // MPEG-1 Layer III, 128k, 44.1 kHz
  frame.resize(417, '\x22');
  return "ID3\x03" + std::string(2, '\0') + syncsafe(frames.size()) + frames +
         frame + frame + frame + frame;
}

void mkdirs(const std::string& path) {
  ASSERT_EQ(std::system(("mkdir -p '" + path + "'").c_str()), 0) << path;
}

// music/ at three levels, with accented names, a link that loops back to
// music/, a hidden directory and one song straight in music/:
//   Loose.mp3
//   Second Artist/Open Album/04.mp3
//   Ärtist Ünö/Album One/01 - First.mp3, 02 - Zweite.mp3, Again -> ../..
//   Ärtist Ünö/Älbum Twö/CD 1/03 - Deep.mp3
//   .hidden/05.mp3 (not listed)
// Returns the host paths of the songs in the order a listing gives them.
std::vector<std::string> makeCollection(const std::string& music) {
  const std::string one = music + "/\xc3\x84rtist \xc3\x9cn\xc3\xb6";
  mkdirs(one + "/Album One");
  mkdirs(one + "/\xc3\x84lbum Tw\xc3\xb6/CD 1");
  mkdirs(music + "/Second Artist/Open Album");
  mkdirs(music + "/.hidden");
  const std::vector<std::pair<std::string, std::string>> songs = {
      {music + "/Loose.mp3", robust::mp3Bytes("Loose", "Nobody")},
      {music + "/Second Artist/Open Album/04.mp3",
       robust::mp3Bytes("Four", "Second")},
      {one + "/Album One/01 - First.mp3",
       robust::mp3Bytes("First", "\xc4rtist \xdcn\xf6")},  // Latin-1
      {one + "/Album One/02 - Zweite.mp3", id3v2Song("Zw\xe9"
                                                     "ite \xc9tude",
                                                     "\xc4rtist \xdcn\xf6")},
      {one + "/\xc3\x84lbum Tw\xc3\xb6/CD 1/03 - Deep.mp3",
       robust::mp3Bytes("Deep", "Down", 5)},
  };
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : songs) {
    writeFile(path, bytes);
    paths.push_back(path);
  }
  writeFile(music + "/.hidden/05.mp3", robust::mp3Bytes("Hidden", "Nobody"));
  EXPECT_EQ(symlink("../..", (one + "/Album One/Again").c_str()), 0);
  return paths;
}

std::string python(const std::string& program, const std::string& file) {
  return commandOutput("PYTHONIOENCODING=utf-8 python3 -c '" + program + "' '" +
                       file + "' 2>&1");
}

}  // namespace

TEST(Collection, ListOfATreeFindsEverySongOnceDepthFirst) {
  ScopedTempDir home;
  const std::string music = home.file("music");
  const std::vector<std::string> expected = makeCollection(music);
  const Outcome run = runWith(home.path(), {"--list", "music"});
  ASSERT_FALSE(run.result.signaled);
  EXPECT_EQ(run.result.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const auto songs = songsOf(run.result.output);
  std::vector<std::string> paths;
  for (const auto& song : songs) paths.push_back(song.at("path"));
  // Files before subdirectories, each in host-name order ("Second" before
  // "Ärtist"), depth first; the link back to music/ and the hidden
  // directory are passed over.
  EXPECT_EQ(paths, expected);
  ASSERT_EQ(songs.size(), 5u);
  EXPECT_EQ(songs[2].at("title"), "First");
  EXPECT_EQ(songs[2].at("artist"), "\xc3\x84rtist \xc3\x9cn\xc3\xb6");
  EXPECT_EQ(songs[3].at("title"), "Zw\xc3\xa9ite \xc3\x89tude");  // ID3v2
  EXPECT_EQ(songs[3].at("album"), "");  // no "Unknown album"
  EXPECT_EQ(songs[3].at("comment"), "");
  EXPECT_EQ(songs[3].at("genre"), "");  // the made-up block's 255
  EXPECT_EQ(songs[3].at("year"), "");
  EXPECT_EQ(songs[2].at("year"), "2001");
  EXPECT_EQ(songs[4].at("seconds"), "0");  // 5 frames: 0.13 s
  for (size_t k = 0; k < songs.size(); ++k) {
    EXPECT_EQ(songs[k].at("number"), std::to_string(k + 1));
    EXPECT_EQ(songs[k].at("directory").substr(0, 2), "C:");
  }
  // Two PATHs, one listing: one header, numbers running on.
  const Outcome twice =
      runWith(home.path(), {"--list", "music/Second Artist", music});
  EXPECT_EQ(twice.result.status, 0);
  const auto both = songsOf(twice.result.output);
  ASSERT_EQ(both.size(), 6u);
  EXPECT_EQ(both[0].at("path"), expected[1]);
  EXPECT_EQ(both[5].at("number"), "6");
  EXPECT_EQ(splitOn(twice.result.output, '\n')[0].substr(0, 7), "number\t");
}

TEST(Collection, UnreadableFilesAndDirectoriesAreNamedAndCounted) {
  ScopedTempDir home;
  chmod(home.path().c_str(), 0755);
  const std::string music = home.file("music");
  makeCollection(music);
  const std::string locked = music + "/Second Artist/Locked Album";
  mkdirs(locked);
  writeFile(locked + "/06.mp3", robust::mp3Bytes("Six", "Locked"));
  const std::string closed = music + "/Second Artist/Open Album/04.mp3";
  ASSERT_EQ(std::system(("chmod -R a+rX '" + music + "'").c_str()), 0);
  chmod(locked.c_str(), 0);
  chmod(closed.c_str(), 0);
  // Root reads whatever the modes say: the run is made as nobody then.
  ChildSetup setup;
  setup.asNobody = robust::runningAsRoot();
  const Outcome run = runWith(home.path(), {"--list", "music"}, setup);
  // Named as a PATH of its own, the locked directory is no catalogue.
  const Outcome direct = runWith(
      home.path(), {"--list", "music/Second Artist/Locked Album"}, setup);
  chmod(locked.c_str(), 0755);
  chmod(closed.c_str(), 0644);
  if (unreachableForNobody(run.result, setup)) {
    GTEST_SKIP() << "the test directory is out of nobody's reach, and as "
                    "root a mode-000 file is readable";
  }
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(songsOf(run.result.output).size(), 4u);
  EXPECT_EQ(run.errors,
            "quavrix: " + locked + ": directory not read: permission denied\n" +
                "quavrix: " + closed + ": not read: permission denied\n" +
                "quavrix: 1 file and 1 directory could not be read\n");
  EXPECT_EQ(direct.result.status, 1);
  EXPECT_EQ(direct.result.output, "");
  EXPECT_EQ(direct.errors,
            "quavrix: music/Second Artist/Locked Album: directory not read: "
            "permission denied\n");
}

TEST(Collection, BuildWritesWhatCommandsOneAndTwoWrite) {
  ScopedTempDir home;
  const std::string music = home.file("music");
  makeCollection(music);
  struct Case {
    std::string typed;  // at the prompt, and as --build's DIR
    const char* mode;
    const char* menuMode;
  } cases[] = {
      {music, "all", "1"},
      {music + "/\xc3\x84rtist \xc3\x9cn\xc3\xb6", "base", "2"},
      {"music", "subdirs", "3"},  // relative: kept as its full DOS path
      {music + "/Second Artist", "all", "1"},  // with a blank: the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.mode);
    const RunResult interactive =
        runQuavrix(home.path(), std::string("1\n") + c.typed + "\ny\n" +
                                    c.menuMode + "\n2\n5\n");
    ASSERT_EQ(interactive.status, 0);
    const std::string wanted = readFile(home.file("temp.qvx"));
    ASSERT_GT(wanted.size(), 2u);
    std::remove(home.file("temp.qvx").c_str());
    const Outcome built =
        runWith(home.path(), {"--build", c.typed, "--mode", c.mode});
    EXPECT_EQ(built.result.status, 0) << built.errors;
    EXPECT_EQ(readFile(home.file("temp.qvx")), wanted);
    EXPECT_NE(built.errors.find("temp.qvx: "), std::string::npos);
    // --output: ".QVX" added, the same bytes.
    const Outcome named = runWith(home.path(), {"--build", c.typed, "--mode",
                                                c.mode, "--output", "rock"});
    EXPECT_EQ(named.result.status, 0) << named.errors;
    EXPECT_EQ(readFile(home.file("rock.QVX")), wanted);
    EXPECT_FALSE(fileExists(home.file("rock.$$$")));
    std::remove(home.file("temp.qvx").c_str());
  }
  // A link at the output's name is replaced, its target never written.
  writeFile(home.file("target"), "keep");
  ASSERT_EQ(symlink("target", home.file("linked.qvx").c_str()), 0);
  const Outcome linked =
      runWith(home.path(), {"--build", music, "--output", "linked.qvx"});
  EXPECT_EQ(linked.result.status, 0) << linked.errors;
  EXPECT_EQ(readFile(home.file("target")), "keep");
  struct stat st;
  ASSERT_EQ(lstat(home.file("linked.qvx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Not a directory: a clear word and status 2, nothing written.
  const Outcome notDir =
      runWith(home.path(), {"--build", music + "/Loose.mp3"});
  EXPECT_EQ(notDir.result.status, 2);
  EXPECT_EQ(notDir.errors,
            "quavrix: " + music + "/Loose.mp3: not a directory\n");
}

TEST(Collection, EachArtistsCatalogueListsAsTheTreeDoes) {
  ScopedTempDir home;
  const std::string music = home.file("music");
  makeCollection(music);
  // Artist/Album only: a song straight in music/, or one level deeper than
  // an artist's albums, is in no artist's catalogue.
  std::remove((music + "/Loose.mp3").c_str());
  std::remove((music + "/\xc3\x84rtist \xc3\x9cn\xc3\xb6/\xc3\x84lbum "
                       "Tw\xc3\xb6/CD 1/03 - Deep.mp3")
                  .c_str());
  const Outcome each = runWith(home.path(), {"--build", music, "--each"});
  ASSERT_EQ(each.result.status, 0) << each.errors;
  // One catalogue an artist, by its 8.3 name; none for the hidden one.
  std::vector<std::string> names;
  for (const std::string& f :
       splitOn(commandOutput("ls '" + home.path() + "'"), '\n')) {
    if (f.size() > 4 && f.substr(f.size() - 4) == ".QVX") names.push_back(f);
  }
  ASSERT_EQ(names.size(), 2u) << each.errors;
  std::sort(names.begin(), names.end());
  std::vector<std::string> listArgs = {"--list"};
  for (const std::string& n : names) listArgs.push_back(n);
  const Outcome fromCatalogues = runWith(home.path(), listArgs);
  const Outcome fromTree = runWith(home.path(), {"--list", "music"});
  ASSERT_EQ(fromCatalogues.result.status, 0) << fromCatalogues.errors;
  ASSERT_EQ(fromTree.result.status, 0);
  // The same songs, paths, texts and times, in the same order (artists by
  // 8.3 name here, SECOND~1 before __RTIS~1, by host name in the tree:
  // the same order for these).
  const auto a = songsOf(fromCatalogues.result.output);
  const auto b = songsOf(fromTree.result.output);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 3u);
  for (size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(b[k].at("path"));
    for (const char* field :
         {"path", "file", "size", "time", "title", "artist", "album", "year",
          "comment", "genre", "seconds", "bitrate", "vbr"}) {
      EXPECT_EQ(a[k].at(field), b[k].at(field)) << field;
    }
  }
  // A second run replaces its own catalogues; one whose header names
  // another base directory is left as it is, with a word.
  const std::string other = home.file(names[0]);
  const std::string otherBytes = readFile(home.file(names[1]));
  writeFile(other, otherBytes);
  const Outcome again = runWith(home.path(), {"--build", music, "--each"});
  EXPECT_EQ(again.result.status, 1);
  EXPECT_NE(again.errors.find(names[0] + ": there already, a catalogue of "),
            std::string::npos)
      << again.errors;
  EXPECT_EQ(readFile(other), otherBytes);
}

TEST(Collection, JsonParsesWhateverTheTagsAndNamesHold) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  ScopedTempDir home;
  const std::string music = home.file("music");
  mkdirs(music + "/Odd \"Dir\\");
  const std::vector<std::string> hostile = {
      "\"quoted\\back\"",        "\x1b[31mred\x1b]0;title\x07",
      "tab\there\nline",         "\xff\xfe stray \x80\x9b bytes",
      std::string("nul\0in", 6), "\xc3\xa9t\xc3\xa9"};
  int k = 0;
  for (const std::string& text : hostile) {
    const std::string name = music + "/Odd \"Dir\\/" + std::to_string(k) +
                             (k % 2 ? " \x1b[2J\xff.mp3" : " \"\\\t.mp3");
    writeFile(name, k % 3 == 0 ? id3v2Song(text, text)
                               : robust::mp3Bytes(text, text));
    ++k;
  }
  for (const char* format : {"json", "tsv", "m3u"}) {
    SCOPED_TRACE(format);
    const Outcome run =
        runWith(home.path(), {"--list", "music", "--format", format});
    ASSERT_EQ(run.result.status, 0) << run.errors;
    writeFile(home.file("out"), run.result.output);
    if (std::string(format) == "json") {
      EXPECT_EQ(python("import json, sys\n"
                       "s = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
                       "print(len(s), set(len(x) for x in s))\n",
                       home.file("out")),
                std::to_string(hostile.size()) + " {21}\n");
    } else {
      // Every byte UTF-8; no control byte but the line ends (and tabs
      // between TSV fields): one line a song, or two in M3U.
      EXPECT_EQ(
          python("import sys\n"
                 "t = open(sys.argv[1], \"rb\").read().decode()\n"
                 "print(sorted(set(c for c in t if ord(c) < 32 or "
                 "127 <= ord(c) < 160)))\n",
                 home.file("out")),
          std::string(format) == "tsv" ? "['\\t', '\\n']\n" : "['\\n']\n");
      const size_t lines = splitOn(run.result.output, '\n').size() - 1;
      EXPECT_EQ(lines, std::string(format) == "tsv" ? hostile.size() + 1
                                                    : 2 * hostile.size() + 1);
    }
  }
}
