// What the screens say of real music: songs made at test time by lame and
// twolame, tagged by lame, id3v2 and eyeD3, catalogued by the real program
// and read back on the list screen, the detail screen and in --list, through
// a pipe and on a terminal. ffprobe and ffmpeg say what the songs are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "support/command.h"
#include "support/files.h"

namespace {

bool sh(const std::string& command) {
  bool ok = false;
  commandOutput(command, &ok);
  return ok;
}

// The text after `label` on its line; "<none>" when there is none.
std::string valueAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return "<none>";
  at += label.size();
  return text.substr(at, text.find('\n', at) - at);
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(at, start)) != std::string::npos;
       start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// --list's TSV as one map of field to value per song, by DOS file name.
std::map<std::string, std::map<std::string, std::string>> listed(
    const std::string& tsv) {
  const std::vector<std::string> lines = split(tsv, '\n');
  const std::vector<std::string> names = split(lines.at(0), '\t');
  std::map<std::string, std::map<std::string, std::string>> songs;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> values = split(lines[i], '\t');
    std::map<std::string, std::string> song;
    for (size_t k = 0; k < names.size() && k < values.size(); ++k) {
      song[names[k]] = values[k];
    }
    songs[song["file"]] = song;
  }
  return songs;
}

// The decoded length (ffmpeg -f null) in seconds; -1 when there is none.
double decodedSeconds(const std::string& path) {
  const std::string out =
      commandOutput("ffmpeg -nostdin -v quiet -stats -i '" + path +
                    "' -f null - 2>&1 | tr '\\r' '\\n' | grep -o "
                    "'time=[0-9:.]*' | tail -n 1");
  int h = 0, m = 0;
  double s = 0;
  if (std::sscanf(out.c_str(), "time=%d:%d:%lf", &h, &m, &s) != 3) return -1;
  return h * 3600 + m * 60 + s;
}

class RealMusic : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool :
         {"lame", "twolame", "ffmpeg", "ffprobe", "eyeD3", "id3v2"}) {
      if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    music_ = home_.file("music");
    ASSERT_EQ(mkdir(music_.c_str(), 0755), 0);
    // A sweep with noise that swells and fades: VBR frames differ.
    wav_ = home_.file("tone.wav");
    ASSERT_TRUE(
        sh("ffmpeg -nostdin -v error -y -f lavfi -i \"aevalsrc="
           "sin(300*t*t+200*t)+random(0)*sin(t)*sin(t)/3:s=44100:d=" +
           std::to_string(kSeconds) + "\" -ac 2 '" + wav_ + "'"));
  }

  // Encodes the tone into music/<name> with these options for the encoder.
  void encode(const std::string& name, const std::string& options,
              const std::string& encoder = "lame --quiet") {
    ASSERT_TRUE(sh(encoder + " " + options + " '" + wav_ + "' '" + music_ +
                   "/" + name + "'"))
        << name;
  }

  // Command 1 over music (mode 2), command 2, then `keys` at the main menu.
  RunResult build(const std::string& keys) {
    RunResult r =
        runQuavrix(home_.path(), "1\nmusic\ny\n2\n2\n" + keys + "5\n");
    EXPECT_FALSE(r.signaled);
    EXPECT_EQ(r.status, 0);
    return r;
  }

  std::string listTsv() {
    ChildSetup setup;
    setup.args = {"--list", "temp.qvx"};
    RunResult r = runQuavrix(home_.path(), "", 20, setup);
    EXPECT_EQ(r.status, 0);
    return r.output;
  }

  // Every detail screen shown, by DOS file name.
  static std::map<std::string, std::string> detailScreens(const RunResult& r) {
    std::map<std::string, std::string> shown;
    for (const std::string& s : r.screens) {
      if (s.find("\t\tDOS filename:\t") == std::string::npos) continue;
      shown[valueAfter(s, "\t\tDOS filename:\t")] = s;
    }
    return shown;
  }

  // The keys that open song 1 and step through n songs.
  static std::string throughAll(int n) {
    return "3\nd1\n" + std::string(n - 1, 'n') + "xm";
  }

  static constexpr int kSeconds = 6;
  ScopedTempDir home_;
  std::string music_, wav_;
};

}  // namespace

// Texts that begin with a sign, a blank or an accented letter are a tag's and
// are shown; a text of blanks or none is a stand-in. The list screen, the
// detail screen and --list agree.
TEST_F(RealMusic, TagTextsAreShownWhateverBeginsThem) {
  struct Case {
    const char* file;
    std::string tagger;         // %f: the file
    std::string title, artist;  // as the screens show them (ISO 8859-1)
    std::string listedTitle, listedArtist;  // in --list (UTF-8)
  };
  const Case cases[] = {
      {"LAME1.MP3",
       "lame --quiet -b 96 --id3v1-only --tt '(Intro) Start' --ta "
       "\"'Round Midnight\" '" +
           wav_ + "' %f",
       "(Intro) Start", "'Round Midnight", "(Intro) Start", "'Round Midnight"},
      {"LAME2.MP3",
       "lame --quiet -b 96 --id3v1-only --tt '\xC2\xBF"
       "D\xC3\xB3nde "
       "Est\xC3\xA1s?' --ta '\xC3\x86ther Band' '" +
           wav_ + "' %f",
       "\xBF"
       "D\xF3nde Est\xE1s?",
       "\xC6ther Band",
       "\xC2\xBF"
       "D\xC3\xB3nde Est\xC3\xA1s?",
       "\xC3\x86ther Band"},
      {"ID3V1.MP3", "id3v2 -1 -t '\"Heroes\"' -a '{Braces}' %f", "\"Heroes\"",
       "{Braces}", "\"Heroes\"", "{Braces}"},
      {"EYED3.MP3",
       "eyeD3 --quiet --encoding utf16 -t '\xC3\x9C"
       "ber den Wolken' -a "
       "'...Baby One More Time' %f",
       "\xDC"
       "ber den Wolken",
       "...Baby One More Time",
       "\xC3\x9C"
       "ber den Wolken",
       "...Baby One More Time"},
      {"ID3V2.MP3", "id3v2 -2 -t '\xC3\x89ternit\xC3\xA9' -a '~ Tilde Trio' %f",
       "\xC9ternit\xE9", "~ Tilde Trio", "\xC3\x89ternit\xC3\xA9",
       "~ Tilde Trio"},
      // Blanks alone are nothing to show: a stand-in on the screens, no
      // text in --list.
      {"BLANKS.MP3", "id3v2 -1 -t '   ' -a 'Band' %f", "Unknown title", "Band",
       "", "Band"},
  };
  for (const Case& c : cases) {
    const std::string path = music_ + "/" + c.file;
    if (c.tagger.rfind("lame", 0) != 0) encode(c.file, "-b 96");
    std::string command = c.tagger;
    command.replace(command.find("%f"), 2, "'" + path + "' >/dev/null");
    ASSERT_TRUE(sh(command)) << command;
  }
  const int n = static_cast<int>(std::size(cases));
  const RunResult r = build(throughAll(n));
  const std::map<std::string, std::string> details = detailScreens(r);
  std::string list;
  for (const std::string& s : r.screens) {
    if (s.find("<<[s] <-[p]") != std::string::npos) list = s;
  }
  const auto songs = listed(listTsv());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    char line[128];
    std::snprintf(line, sizeof line, ". %-29s %s \n", c.artist.c_str(),
                  c.title.c_str());
    EXPECT_NE(list.find(line), std::string::npos) << list;
    ASSERT_EQ(details.count(c.file), 1u);
    const std::string& d = details.at(c.file);
    EXPECT_EQ(valueAfter(d, "\t\tTitle:\t\t"), c.title);
    EXPECT_EQ(valueAfter(d, "Artist:\t\t"), c.artist);
    ASSERT_EQ(songs.count(c.file), 1u);
    EXPECT_EQ(songs.at(c.file).at("title"), c.listedTitle);
    EXPECT_EQ(songs.at(c.file).at("artist"), c.listedArtist);
  }
}

// The detail screen shows a song's own number, whatever number chose it, and
// steps on from there.
TEST_F(RealMusic, TheDetailScreenNumbersSongsAsTheListDoes) {
  encode("SONG.MP3", "-b 64");
  for (int k = 1; k <= 15; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "S%02d.MP3", k);
    const std::string copy = music_ + "/" + name;
    ASSERT_TRUE(sh("cp '" + music_ + "/SONG.MP3' '" + copy +
                   "' && id3v2 -1 "
                   "-a Band -t " +
                   name + " '" + copy + "'"));
  }
  std::remove((music_ + "/SONG.MP3").c_str());
  struct Case {
    std::string keys;        // on the list screen, "m" follows
    std::vector<int> shown;  // the numbers the detail screens show
  };
  const Case cases[] = {
      {"nd3\nnpp", {13, 14, 13, 12}},
      {"nd25\nn", {15, 15}},
      {"nd-1\np", {11, 10}},
      {"d7\nn", {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult r = build("3\n" + c.keys + "xm");
    // The titles of the list's lines, by number, from every page drawn.
    std::map<int, std::string> titles;
    std::vector<std::pair<int, std::string>> details;
    for (const std::string& s : r.screens) {
      if (s.find("\t\tDOS filename:\t") != std::string::npos) {
        const size_t dot = s.find(".\t\tArtist:");
        const size_t start = s.rfind('\n', dot) + 1;
        details.push_back({std::stoi(s.substr(start, dot - start)),
                           valueAfter(s, "\t\tTitle:\t\t")});
        continue;
      }
      for (const std::string& line : split(s, '\n')) {
        int number = 0;
        char artist[64], title[64];
        if (std::sscanf(line.c_str(), "%d. %63s %63s", &number, artist,
                        title) == 3) {
          titles[number] = title;
        }
      }
    }
    ASSERT_EQ(details.size(), c.shown.size());
    for (size_t k = 0; k < details.size(); ++k) {
      EXPECT_EQ(details[k].first, c.shown[k]);
      ASSERT_EQ(titles.count(details[k].first), 1u) << details[k].first;
      EXPECT_EQ(details[k].second, titles[details[k].first]);
    }
  }
}

// A song whose Xing or VBRI header marks a varying rate shows its average;
// lame's Info frame is a constant rate; a VBR song without a header shows
// its first frame's rate, and its time is counted frame by frame.
TEST_F(RealMusic, VbrSongsShowTheirAverageAndTheirTime) {
  struct Case {
    const char* file;
    std::string options;
    bool vbr;
    const char* encoder = "lame --quiet";
  };
  const Case cases[] = {
      {"V5.MP3", "-V5", true},
      {"V0.MP3", "-V0", true},
      {"ABR.MP3", "--abr 96", true},
      {"V2MONO.MP3", "-V2 -m m --resample 22.05", true},  // MPEG 2
      {"TAGGED.MP3", "-V4 --tt Tagged --add-id3v2", true},
      {"CBR.MP3", "-b 128", false},       // lame's Info frame
      {"NOTAG.MP3", "-t -b 160", false},  // no Info frame
      {"HEADLESS.MP3", "-t -V5", false},  // VBR, but nothing says so
      {"L2.MP3", "-b 192", false, "twolame --quiet"},
  };
  for (const Case& c : cases) encode(c.file, c.options, c.encoder);
  const int n = static_cast<int>(std::size(cases));
  const RunResult r = build(throughAll(n));
  const std::map<std::string, std::string> details = detailScreens(r);
  const auto songs = listed(listTsv());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = music_ + "/" + c.file;
    ASSERT_EQ(details.count(c.file), 1u);
    const std::string rate = valueAfter(details.at(c.file), "\t\tBit rate:\t");
    ASSERT_EQ(songs.count(c.file), 1u);
    const auto& song = songs.at(c.file);
    EXPECT_EQ(song.at("vbr"), c.vbr ? "yes" : "no");
    EXPECT_EQ(rate, song.at("bitrate") + (c.vbr ? " kBit VBR" : " kBit"));
    // The stream's rate for a constant one; for a varying one the file's
    // size over its length.
    const std::string probe =
        commandOutput("ffprobe -v error -show_entries " +
                      std::string(c.vbr ? "format" : "stream") +
                      "=bit_rate -of default=noprint_wrappers=1 '" + path +
                      "'") +
        "\n";
    if (c.vbr) {
      // The tags are small, and the length differs by the encoder's delay.
      const double want = std::stod(valueAfter(probe, "bit_rate=")) / 1000.0;
      EXPECT_LE(std::abs(std::stoi(song.at("bitrate")) - want), 2.0) << probe;
    } else if (std::string(c.file) != "HEADLESS.MP3") {
      EXPECT_EQ(std::stoi(song.at("bitrate")) * 1000,
                std::stoi(valueAfter(probe, "bit_rate=")));
    }
    // The time, on the screen and in the listing, is the decoded length's.
    int minutes = -1, seconds = -1;
    ASSERT_EQ(std::sscanf(
                  valueAfter(details.at(c.file), "\t\tSong length:\t").c_str(),
                  "%d min %d sec", &minutes, &seconds),
              2);
    const double decoded = decodedSeconds(path);
    EXPECT_LE(std::abs(minutes * 60 + seconds - decoded), 1.0) << decoded;
    EXPECT_EQ(song.at("seconds"), std::to_string(minutes * 60 + seconds));
  }
}

// Music kept as Artist/Album: a run over the artists finds no song and says
// where they are; one that finds songs says nothing of the kind.
TEST_F(RealMusic, ARunThatFindsNoSongSaysWhereTheyAre) {
  for (const char* album : {"ARTIST1/ALBUM1", "ARTIST1/ALBUM2",
                            "ARTIST2/ALBUM1", "ARTIST2/EMPTY"}) {
    const std::string dir = music_ + "/" + album;
    ASSERT_TRUE(sh("mkdir -p '" + dir + "'"));
  }
  for (const char* song : {"ARTIST1/ALBUM1/01.MP3", "ARTIST1/ALBUM1/02.MP3",
                           "ARTIST1/ALBUM2/01.MP3", "ARTIST2/ALBUM1/01.MP3"}) {
    encode(song, "-b 64");
  }
  const std::string hint3 =
      "\n\tNo song was found here, but 3 folders below hold MP3 files: choose "
      "one of them as the base directory, or use \"quavrix --list DIR\" or "
      "\"quavrix --build DIR --each\" from the command line.\n";
  struct Case {
    const char* name;
    std::string script;  // from the main menu
    bool hint;
  };
  const Case cases[] = {
      // The artists searched, their albums below.
      {"mode 1", "1\nmusic\ny\n1\n2\n5\n", true},
      {"mode 3", "1\nmusic\ny\n3\n2\n5\n", true},
      // The base alone: its folders hold no MP3 file themselves.
      {"mode 2", "1\nmusic\ny\n2\n2\n5\n", false},
      // An artist as the base: its albums are searched and found.
      {"an artist", "1\nmusic/ARTIST1\ny\n1\n2\n5\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = runQuavrix(home_.path(), c.script);
    ASSERT_EQ(r.status, 0);
    std::string report;
    for (const std::string& s : r.screens) {
      if (s.find("Number of files processed in") != std::string::npos) {
        report = s;
      }
    }
    // After the counts; through a pipe nothing waits and nothing more is
    // said.
    const bool endsWithHint =
        report.size() > hint3.size() &&
        report.compare(report.size() - hint3.size(), hint3.size(), hint3) == 0;
    EXPECT_EQ(endsWithHint, c.hint) << report;
    if (!c.hint) {
      EXPECT_EQ(report.find("No song was found"), std::string::npos);
    }
  }
  // The hint follows the last count.
  const RunResult r = runQuavrix(home_.path(), "1\nmusic\ny\n1\n2\n5\n");
  ASSERT_GE(r.screens.size(), 2u);
  EXPECT_NE(r.output.find(" files in ARTIST"), std::string::npos);
  EXPECT_GT(r.output.find(hint3), r.output.rfind("Found 0 files in ARTIST"));
}

// On a terminal: the run ends with its sums and waits for a key; a year of
// zero bytes is blanks; a typed path is echoed in the terminal's letters.
TEST_F(RealMusic, OnATerminal) {
  const std::string stars = "Les_\xC3\x89toiles";
  ASSERT_EQ(mkdir((music_ + "/" + stars).c_str(), 0755), 0);
  ASSERT_TRUE(sh("lame --quiet -b 64 --id3v1-only --tt NoYear '" + wav_ +
                 "' '" + music_ + "/" + stars + "/A.MP3'"));
  ASSERT_TRUE(sh("cp '" + music_ + "/" + stars + "/A.MP3' '" + music_ + "/" +
                 stars + "/B.MP3' && id3v2 -1 -y 1999 '" + music_ + "/" +
                 stars + "/B.MP3'"));
  PtySession s({quavrixPath()}, home_.path(), {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.waitFor("5. Exit."));
  s.type("1\r");
  ASSERT_TRUE(s.waitFor("return to the main menu."));
  // Absolute and short enough, the path is kept as typed, and every
  // screen of commands 1 and 2 shows it so.
  const std::string typed = music_ + "/" + stars;
  ASSERT_LE(typed.size(), 49u);
  s.type(typed + "\r");
  ASSERT_TRUE(s.waitFor("Or try a different one?"));
  EXPECT_NE(s.output().find("You chose " + typed + ".\r\n"), std::string::npos);
  s.type("y\r");
  ASSERT_TRUE(s.waitFor("5. Exit back to main menu."));
  s.type("2\r");
  ASSERT_TRUE(s.waitFor("5. Exit."));
  s.type("2\r");
  ASSERT_TRUE(s.waitFor(
      "\t2 songs catalogued, 1 directory searched, 0 files could not be "
      "read.\r\n\tPress any key to return to the main menu."));
  EXPECT_NE(s.output().find("Found 0 subdirectories in \"" + typed + "\""),
            std::string::npos);
  EXPECT_NE(s.output().find("Number of files processed in " + typed + ": 2"),
            std::string::npos);
  ASSERT_TRUE(s.waitForKeyMode());
  s.type(" ");
  ASSERT_TRUE(s.waitFor("5. Exit."));
  s.type("3\r");
  ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
  ASSERT_TRUE(s.waitForKeyMode());
  s.type("d");
  ASSERT_TRUE(s.waitFor("& press ENTER:"));
  s.type("1\r");
  ASSERT_TRUE(s.waitFor("n->"));
  ASSERT_TRUE(s.waitForKeyMode());
  s.type("n");
  ASSERT_TRUE(s.waitFor("n->"));
  ASSERT_TRUE(s.waitForKeyMode());
  s.type("x");
  ASSERT_TRUE(s.waitFor("[n]-> [l]>>"));
  ASSERT_TRUE(s.waitForKeyMode());
  s.type("m");
  ASSERT_TRUE(s.waitFor("5. Exit."));
  s.type("5\r");
  bool signaled = false;
  EXPECT_EQ(s.wait(&signaled), 0);
  EXPECT_NE(s.output().find("\t\tYear:\t\t    \r\n"), std::string::npos);
  EXPECT_NE(s.output().find("\t\tYear:\t\t1999\r\n"), std::string::npos);
  EXPECT_EQ(s.output().find("\xC3\x83\xE2\x80\xB0"), std::string::npos)
      << "the typed path was shown as mojibake";  // "\xC3\x89" read as CP1252
}

// Through a pipe the year's zero bytes stay as they are.
TEST_F(RealMusic, ThroughAPipeTheYearsBytesStay) {
  encode("A.MP3", "-b 64 --id3v1-only --tt NoYear");
  const RunResult r = build(throughAll(1));
  const std::map<std::string, std::string> details = detailScreens(r);
  ASSERT_EQ(details.count("A.MP3"), 1u);
  EXPECT_NE(
      details.at("A.MP3").find(std::string("\t\tYear:\t\t\0\0\0\0\n", 12)),
      std::string::npos);
}
