// Command 3 through the real program, its input a pipe: catalogues written
// into the start directory as temp.qvx, then the menu choice and the keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e.h"
#include "platform/disk/posix_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/command.h"
#include "support/files.h"
#include "support/test_catalogue.h"

namespace {

// A start directory whose path needs no 8.3 alias, straight under $TMPDIR
// or /tmp: an alias can change while tests running alongside create and
// remove directories beside it, and the program finds its start directory
// again by its DOS path at command 3.
class StartDir {
 public:
  StartDir() : path_(makeTempDir("qv")) {}
  ~StartDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  StartDir(const StartDir&) = delete;
  StartDir& operator=(const StartDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& relative) const {
    return path_ + "/" + relative;
  }

 private:
  std::string path_;
};

void writeCatalogue(const StartDir& home, const std::string& bytes) {
  writeFile(home.file("temp.qvx"), bytes);
}

// Menu choice 3, the keys (which end with "m"), then choice 5.
RunResult browse(const StartDir& home, const std::string& keys) {
  RunResult r = runQuavrix(home.path(), "3\n" + keys + "5\n");
  EXPECT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 0);
  return r;
}

std::vector<std::string> listPages(const RunResult& r) {
  std::vector<std::string> pages;
  for (const std::string& s : r.screens) {
    if (s.find("<<[s] <-[p]") != std::string::npos) {
      pages.push_back(shownPage(s));
    }
  }
  return pages;
}

bool isMenu(const std::string& screen) {
  return screen.find("\t\tMAIN MENU\n") != std::string::npos;
}

using Pages = std::vector<std::string>;

}  // namespace

TEST(BrowseE2e, PagingThroughCatalogues) {
  struct Case {
    int numSongs;
    const char* keys;
    Pages pages;
  } cases[] = {
      {0, "npslxm", {"", "", "", "", "", ""}},
      {7, "npslm", {"1-7", "1-7", "1-7", "1-7", "1-7"}},
      {10, "nlm", {"1-10", "1-10", "1-10"}},
      {20, "nnpsm", {"1-10", "11-20", "11-20", "1-10", "1-10"}},
      {23, "lnppm", {"1-10", "21-23", "21-23", "11-20", "1-10"}},
      {25,
       "nnnppplsm",
       {"1-10", "11-20", "21-25", "21-25", "11-20", "1-10", "1-10", "21-25",
        "1-10"}},
      {30, "lpm", {"1-10", "21-30", "11-20"}},
      {12345, "lnpNm", {"1-10", "12341-12345", "12341-12345", "12331-12340"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numSongs << " songs, keys " << c.keys);
    StartDir home;
    writeCatalogue(home, songCatalogue(c.numSongs));
    RunResult r = browse(home, c.keys);
    EXPECT_EQ(listPages(r), c.pages);
    // Every list screen starts with the banner; "m" goes back to the menu.
    for (const std::string& s : r.screens) {
      if (s.find("<<[s]") != std::string::npos) {
        EXPECT_EQ(s.substr(0, std::string(kBannerText).size()), kBannerText);
      }
    }
    ASSERT_GE(r.screens.size(), 3u);
    EXPECT_TRUE(isMenu(r.screens[r.screens.size() - 2]));
  }
}

TEST(BrowseE2e, DetailLines) {
  MusicRecord good = songRecord(1);  // 4,000,000 bytes, MPEG-1 L III 128k
  good.subDir = 2;
  MusicRecord bad = songRecord(2);
  bad.sizeMB = 3000000;
  bad.myFrame.byteTwo = 0xF0;  // bit-rate index 15: "Bad"
  StartDir home;
  writeCatalogue(home,
                 catalogueBytes("D:\\MUSIC", {"ROCK", "JAZZ"}, {good, bad}));
  RunResult r = browse(home, "d1\nnxm");
  std::vector<std::string> details;
  for (const std::string& s : r.screens) {
    if (s.find("\t\tDOS filename:") != std::string::npos) details.push_back(s);
  }
  ASSERT_EQ(details.size(), 2u);
  EXPECT_EQ(details[0], std::string(kBannerText) +
                            "   1.\t\tArtist:\t\tArtist 1\n"
                            "\t\tTitle:\t\tTitle 1\n"
                            "\t\tAlbum:\t\tAlbum\n"
                            "\t\tComment:\tComment\n"
                            " \t\tYear:\t\t1999\n"
                            "\t\tDOS filename:\tSONG1.MP3\n"
                            "\t\tFile size:\t3.81MB\n"
                            "\t\tFile time:\t13:5:4\n"
                            "\t\tFile date:\t7/4/2001\n"
                            "\t\tBase directory:\tD:\\MUSIC\n"
                            "\t\tSub-directory:\tJAZZ\n"
                            "\t\tMPEG version:\t1.0\n"
                            "\t\tMPEG layer:\tIII\n"
                            "\t\tProtection bit:\tNot set\n"
                            "\t\tBit rate:\t128 kBit\n"
                            "\t\tSampling rate:\t44.1 kHz\n"
                            "\t\tPadding bit:\tZero\n"
                            "\t\tSong length:\t4 min 10 sec\n"
                            "\n\t\t<-p   x h z c   n->");
  EXPECT_NE(details[1].find("   2.\t\tArtist:\t\tArtist 2\n"),
            std::string::npos);
  EXPECT_NE(details[1].find("\t\tFile size:\t2.86MB\n"), std::string::npos);
  EXPECT_NE(details[1].find("\t\tBit rate:\tBad\n"), std::string::npos);
  EXPECT_NE(details[1].find("\t\tSong length:\t400 min 0 sec\n"),
            std::string::npos);
  EXPECT_NE(details[1].find("\t\tSub-directory:\tD:\\MUSIC\n"),
            std::string::npos);
}

TEST(BrowseE2e, SteppingAcrossPagesAndBack) {
  struct Case {
    int numSongs;
    const char* keys;
    std::vector<std::string> numbers;  // in front of each detail screen
    Pages pages;
  } cases[] = {
      // From song 21 back to 20 and on to 21; the list shows 21 to 23.
      {23, "ld21\npnxm", {"21", "20", "21"}, {"1-10", "21-23", "21-23"}},
      // Across the page edge backwards; the list then pages on correctly.
      {25,
       "nd11\npxnnm",
       {"11", "10"},
       {"1-10", "11-20", "1-10", "11-20", "21-25"}},
      {20, "ld20\nnxm", {"20", "20"}, {"1-10", "11-20", "11-20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StartDir home;
    writeCatalogue(home, songCatalogue(c.numSongs));
    RunResult r = browse(home, c.keys);
    std::vector<std::string> numbers;
    for (const std::string& s : r.screens) {
      size_t at = s.find(".\t\tArtist:\t\tArtist ");
      if (at == std::string::npos) continue;
      size_t start = s.rfind('\n', at) + 1;
      std::string number = s.substr(start, at - start);
      // The song shown is the one its number names.
      size_t name = at + std::string(".\t\tArtist:\t\tArtist ").size();
      EXPECT_EQ(s.substr(name, s.find('\n', name) - name),
                number.substr(number.find_first_not_of(' ')));
      numbers.push_back(number.substr(number.find_first_not_of(' ')));
    }
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(listPages(r), c.pages);
  }
}

TEST(BrowseE2e, NoCatalogueInTheStartDirectory) {
  StartDir home;
  RunResult r = runQuavrix(home.path(), "3\nq5\n");
  ASSERT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.screens.size(), 5u);  // menu, note, menu, farewell
  EXPECT_EQ(r.screens[2],
            std::string(kBannerText) +
                "\tThere is no catalogue to view yet: load data from MP3 "
                "files first.\n\n\tPress any key to continue...\n\t");
  EXPECT_TRUE(isMenu(r.screens[3]));
}

// The launcher runs "quavrix-player" from the program's own directory, so
// the program is copied next to a stand-in that records its arguments.
TEST(BrowseE2e, PlayerHandOffWithAStandInPlayer) {
  namespace fs = std::filesystem;
  ScopedTempDir bin;
  fs::copy_file(quavrixPath(), bin.file("quavrix"));
  fs::copy_file(ARG_RECORDER_PATH, bin.file("quavrix-player"));

  StartDir home;
  ASSERT_EQ(mkdir(home.file("MUSIC").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(home.file("MUSIC/ROCK").c_str(), 0755), 0);
  // The base directory as the program sees it: C: is the host's root.
  const std::string base =
      "C:\\" + PosixDisk(home.path()).getCurDir() + "\\MUSIC";
  ASSERT_LE(base.size(), 49u);
  MusicRecord inBase = songRecord(1);
  MusicRecord inRock = songRecord(1);
  inRock.subDir = 1;
  writeSongFile(home.file("MUSIC/SONG1.MP3"), &inBase);
  writeSongFile(home.file("MUSIC/ROCK/SONG1.MP3"), &inRock);
  writeCatalogue(home, catalogueBytes(base, {"ROCK"}, {inBase, inRock}));

  ScopedTempDir io;
  std::ofstream(io.file("in")) << "3\nd1\nzxd2\ncxm5\n";
  std::string command = "cd '" + home.path() + "' && QUAVRIX_ARG_RECORD='" +
                        io.file("record") + "' timeout 20 '" +
                        bin.file("quavrix") + "' <'" + io.file("in") + "' >'" +
                        io.file("out") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  EXPECT_EQ(readFile(io.file("record")),
            "C:\\Progra~1\\Winamp\\winamp.exe\n" + home.path() +
                "/MUSIC/SONG1.MP3\n"
                "SIGINT default\n"
                "C:\\Progra~1\\Winamp\\winamp.exe\n"
                "/add\n" +
                home.path() +
                "/MUSIC/ROCK/SONG1.MP3\n"
                "SIGINT default\n");
  // The player gets the terminal at the start of a line; nothing is said
  // about the launch (the recorder exits 7): the detail screen is drawn
  // again as it was.
  std::vector<std::string> details;
  for (const std::string& s : splitScreens(readFile(io.file("out")))) {
    if (s.find("\t\tDOS filename:") != std::string::npos) details.push_back(s);
  }
  ASSERT_EQ(details.size(), 4u);
  EXPECT_EQ(details[1] + "\n", details[0]);
  EXPECT_EQ(details[3] + "\n", details[2]);
  EXPECT_NE(details[2].find("\t\tSub-directory:\tROCK\n"), std::string::npos);
}

// With no quavrix-player beside the program, "z" and "c" say so in one line,
// naming the program looked for and where, and wait for a key, instead of
// drawing the screen again without a word.
TEST(BrowseE2e, AMissingPlayerIsSaid) {
  namespace fs = std::filesystem;
  ScopedTempDir bin;
  fs::copy_file(quavrixPath(), bin.file("quavrix"));
  StartDir home;
  writeCatalogue(home, catalogueBytes("C:\\MUSIC", {}, {songRecord(1)}));
  ScopedTempDir io;
  writeFile(io.file("in"), "3\nd1\nzkcqxm5\n");
  const std::string command = "cd '" + home.path() + "' && timeout 20 '" +
                              bin.file("quavrix") + "' <'" + io.file("in") +
                              "' >'" + io.file("out") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string said =
      "\n\t\t<-p   x h z c   n->"
      "\n\n\t\tThe player could not be started: there is no quavrix-player "
      "in " +
      bin.path() + ". Press any key.";
  std::vector<std::string> details;
  for (const std::string& s : splitScreens(readFile(io.file("out")))) {
    if (s.find("\t\tDOS filename:") != std::string::npos) details.push_back(s);
  }
  // Drawn, "z" said and "k" taken, drawn again, "c" said and "q" taken,
  // drawn again, and "x" leaves: the keys went where they were meant to.
  ASSERT_EQ(details.size(), 3u);
  EXPECT_TRUE(details[0].ends_with(said)) << details[0];
  EXPECT_TRUE(details[1].ends_with(said)) << details[1];
  EXPECT_FALSE(details[2].ends_with(said));
}

namespace {

// The text after `label` up to the end of its line.
std::string valueAfter(const std::string& screen, const std::string& label) {
  size_t at = screen.find(label);
  if (at == std::string::npos) return "<none>";
  at += label.size();
  return screen.substr(at, screen.find('\n', at) - at);
}

}  // namespace

// Commands 1, 2 and 3 over real files made by Debian's encoders: the build
// run writes the catalogue, and every song's detail screen agrees with
// ffprobe and mp3info about that file: its header, texts and playing time.
TEST(BrowseE2e, RealFilesThroughBuildRunAndDetailScreens) {
  StartDir home;
  const std::string music = home.file("music");
  ASSERT_EQ(mkdir(music.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((music + "/EMPTY").c_str(), 0755), 0);  // a mode is asked
  ASSERT_EQ(
      std::system(("sh '" QUAVRIX_SOURCE_DIR "/tests/fixtures/make_mp3s.sh' '" +
                   music + "' >/dev/null")
                      .c_str()),
      0)
      << "encoders missing: run make deps-test";
  int numFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(music)) {
    numFiles += entry.path().extension() == ".MP3";
  }
  ASSERT_GE(numFiles, 10);

  // Choose music, base directory only, build, browse: open song 1 and step
  // through every other with "n".
  std::string keys = "d1\n" + std::string(numFiles - 1, 'n') + "xm";
  RunResult r =
      runQuavrix(home.path(), "1\nmusic\ny\n2\n2\n3\n" + keys + "5\n");
  ASSERT_FALSE(r.signaled);
  ASSERT_EQ(r.status, 0);

  std::vector<std::string> names;
  for (const std::string& s : r.screens) {
    if (s.find("\t\tDOS filename:\t") == std::string::npos) continue;
    const std::string name = valueAfter(s, "\t\tDOS filename:\t");
    names.push_back(name);
    SCOPED_TRACE(name);
    const std::string path = music + "/" + name;
    std::string probe =
        commandOutput(
            "ffprobe -v error -select_streams a:0 -show_entries "
            "stream=codec_name,sample_rate,bit_rate -of "
            "default=noprint_wrappers=1 '" +
            path + "'") +
        "\n";
    const std::string codec = valueAfter(probe, "codec_name=");
    EXPECT_EQ(valueAfter(s, "\t\tMPEG layer:\t"), codec == "mp3"   ? "III"
                                                  : codec == "mp2" ? "II"
                                                                   : "?");
    std::string sampling = valueAfter(s, "\t\tSampling rate:\t");
    EXPECT_EQ(std::lround(std::stod(sampling) * 1000),
              std::stol(valueAfter(probe, "sample_rate=")));
    if (codec == "mp3") {
      std::string v = commandOutput("mp3info -p '%v' '" + path + "'");
      EXPECT_EQ(valueAfter(s, "\t\tMPEG version:\t"), v == "1.000000"   ? "1.0"
                                                      : v == "2.000000" ? "2.0"
                                                      : v == "2.500000" ? "2.5"
                                                                        : "?");
    }
    // The encoder's Info frame (INFO) and a variable rate (VBR) make the
    // first frame's rate differ from the stream's; the others are constant.
    if (name != "INFO.MP3" && name != "VBR.MP3") {
      long bitRate = std::stol(valueAfter(probe, "bit_rate="));
      EXPECT_EQ(valueAfter(s, "\t\tBit rate:\t"),
                std::to_string(bitRate / 1000) + " kBit");
      long size = static_cast<long>(std::filesystem::file_size(path));
      char mb[32];
      std::snprintf(mb, sizeof mb, "%3.2fMB", size / 1048576.0);
      EXPECT_EQ(valueAfter(s, "\t\tFile size:\t"), mb);
    }
    EXPECT_EQ(valueAfter(s, "\t\tSub-directory:\t"),
              valueAfter(s, "\t\tBase directory:\t"));
    // The playing time, from the file's Info/Xing frame or its audio bytes,
    // is ffprobe's to the second.
    const double duration = std::stod(commandOutput(
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path +
        "'"));
    int minutes = -1, seconds = -1;
    ASSERT_EQ(std::sscanf(valueAfter(s, "\t\tSong length:\t").c_str(),
                          "%d min %d sec", &minutes, &seconds),
              2);
    EXPECT_LE(std::abs(minutes * 60 + seconds - static_cast<int>(duration)), 1)
        << duration;
    // The tag's texts as ffprobe reads them (ASCII here); a file without a
    // title shows its name.
    const std::string tags =
        commandOutput(
            "ffprobe -v error -show_entries format_tags=title,artist -of "
            "default=noprint_wrappers=1 '" +
            path + "'") +
        "\n";
    const std::string title = valueAfter(tags, "TAG:title=");
    const std::string artist = valueAfter(tags, "TAG:artist=");
    EXPECT_EQ(valueAfter(s, "\t\tTitle:\t\t"),
              title != "<none>" ? title : name.substr(0, name.find('.')));
    EXPECT_EQ(valueAfter(s, "Artist:\t\t"),
              artist != "<none>" ? artist : "Unknown artist");
  }
  // Every file was shown once, and "x" led back to the last page.
  EXPECT_EQ(names.size(), static_cast<size_t>(numFiles));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}
