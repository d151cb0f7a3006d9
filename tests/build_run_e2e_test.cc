// Menu command 2 through the real program, its input a pipe: what each search
// mode writes into the working catalogue and shows on the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/catalogue_dump.h"
#include "support/files.h"

namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

const std::string kFrame = bytes({0xFF, 0xFB, 0x90, 0x44});

// A small file that the probe reads as a song: a frame, some audio bytes and
// an ID3v1 block whose title is the file's name.
std::string songBytes(const std::string& name) {
  std::string tag = "TAG" + name;
  tag.resize(128, '\0');
  return kFrame + std::string(200, '\x11') + tag;
}

// music\ holds two songs, ONE one, TWO none (only a text file), THREE two.
const std::map<std::string, std::vector<std::string>> kTree = {
    {"", {"BASE1.MP3", "BASE2.MP3"}},
    {"ONE", {"ONE1.MP3"}},
    {"TWO", {}},
    {"THREE", {"THR1.MP3", "THR2.MP3"}},
};

void makeTree(const ScopedTempDir& home) {
  mkdir(home.file("music").c_str(), 0755);
  for (const auto& [dir, files] : kTree) {
    std::string hostDir = home.file("music") + (dir.empty() ? "" : "/" + dir);
    mkdir(hostDir.c_str(), 0755);
    for (const std::string& f : files) {
      writeFile(hostDir + "/" + f, songBytes(f));
    }
  }
  writeFile(home.file("music/TWO/NOTE.TXT"), "not a song");
}

// The files of the directory with this header number, as the tree has them.
std::vector<std::string> filesOf(const CatalogueDump& cat, int number) {
  if (number == 0) return kTree.at("");
  return kTree.at(cat.dirs.at(number));
}

// The screen on which the run reports its counts, or "" when there is none.
std::string reportScreen(const RunResult& r) {
  const std::string start =
      std::string(kBannerText) + "Number of files processed in ";
  for (const std::string& s : r.screens) {
    if (s.compare(0, start.size(), start) == 0) return s;
  }
  return "";
}

constexpr const char* kChoose = "1\nmusic\ny\n";

TEST(BuildRun, ModesSearchTheirDirectoriesInOrder) {
  struct Case {
    const char* name;
    std::string script;         // command 1's replies after the directory
    std::vector<int> searched;  // directory numbers, in the order searched
  } cases[] = {
      {"mode 1", "1\n", {0, 1, 2, 3}},
      {"mode 2", "2\n", {0}},
      {"mode 3", "3\n", {1, 2, 3}},
      // Picks are numbered on screen from 1 for the base directory.
      // The second command 1 starts in music\, where the first left it.
      {"mode 3 after picking the base",
       "4\n1\n0\nk1\n..\\music\ny\n3\n",
       {1, 2, 3}},
      {"mode 4, picks 3, 0, 1", "4\n4\n1\n2\nk", {0, 3, 1}},
      {"mode 4, no picks", "4\n0\nk", {}},
      {"mode 6", "6\n", {}},
      {"mode -1", "-1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir home;
    makeTree(home);
    const RunResult r = runQuavrix(home.path(), kChoose + c.script + "2\n5\n");
    ASSERT_FALSE(r.signaled);
    EXPECT_EQ(r.status, 0);

    const CatalogueDump cat = readCatalogue(home.file("temp.qvx"));
    ASSERT_TRUE(cat.exists);
    // The header names every subdirectory, whatever was searched.
    ASSERT_EQ(cat.count, 3);
    ASSERT_EQ(cat.dirs.size(), 4u);
    std::vector<std::string> subs(cat.dirs.begin() + 1, cat.dirs.end());
    std::sort(subs.begin(), subs.end());
    EXPECT_EQ(subs, (std::vector<std::string>{"ONE", "THREE", "TWO"}));
    EXPECT_EQ(cat.trailing, 0u);

    // Records: directory by directory in the order searched, each carrying
    // its directory's number.
    std::string expectedScreen = std::string(kBannerText) +
                                 "Number of files processed in " + cat.dirs[0] +
                                 ": ";
    size_t at = 0;
    bool baseSearched = !c.searched.empty() && c.searched[0] == 0;
    expectedScreen += std::to_string(baseSearched ? 2 : 0);
    for (int number : c.searched) {
      std::vector<std::string> want = filesOf(cat, number);
      std::vector<std::string> got;
      for (size_t i = 0; i < want.size() && at < cat.records.size(); ++i) {
        const MusicRecord& rec = cat.records[at++];
        EXPECT_EQ(rec.subDir, number) << rec.fileName;
        got.push_back(rec.fileName);
      }
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << "directory " << number;
      if (number == 0) continue;
      const std::string& name = cat.dirs[number];
      if (want.empty())
        expectedScreen += "\tNo mp3 files found in " + name + "\n";
      expectedScreen +=
          "\nFound " + std::to_string(want.size()) + " files in " + name + "\n";
    }
    EXPECT_EQ(at, cat.records.size());
    EXPECT_EQ(reportScreen(r), expectedScreen);
  }
}

TEST(BuildRun, ModeZeroLeavesTheOldCatalogueAlone) {
  const struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"no command 1", "2\n5\n"},
      {"mode menu left with 5", std::string(kChoose) + "5\n2\n5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir home;
    makeTree(home);
    writeFile(home.file("temp.qvx"), "an earlier catalogue");
    const RunResult r = runQuavrix(home.path(), c.script);
    ASSERT_FALSE(r.signaled);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(reportScreen(r), "");
    EXPECT_EQ(readFile(home.file("temp.qvx")), "an earlier catalogue");
  }
}

// Sets a file's last change to a local time, as the DOS time words have it.
void setLocalTime(const std::string& path, int year, int month, int day,
                  int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&t);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(BuildRun, CatalogueBytesFieldByField) {
  ScopedTempDir home;
  mkdir(home.file("music").c_str(), 0755);
  mkdir(home.file("music/SUB").c_str(), 0755);
  // An ID3v2 tag whose UTF-16 text holds FF FE, then FF 00 (consumed, so two
  // steps), then the frame, audio and an ID3v1 block.
  std::string tag1 = "TAGTitle";
  tag1.resize(128, 'x');
  const std::string song = bytes({'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20}) +
                           bytes({0xFF, 0xFE, 'A', 0}) + std::string(16, 0) +
                           bytes({0xFF, 0x00}) + kFrame +
                           std::string(300, '\0') + tag1;
  ASSERT_EQ(song.size(), 464u);
  writeFile(home.file("music/SONG.MP3"), song);
  setLocalTime(home.file("music/SONG.MP3"), 2001, 7, 4, 13, 5, 4);
  writeFile(home.file("music/SHORT.MP3"), bytes({'a', 'b', 0xFF, 0xE1, 'c'}));
  writeFile(home.file("music/EMPTY.MP3"), "");
  // Never opened: a FIFO would block the run for ever.
  mkfifo(home.file("music/FIFO.MP3").c_str(), 0644);
  mkdir(home.file("music/DIR.MP3").c_str(), 0755);

  const RunResult r =
      runQuavrix(home.path(), std::string(kChoose) + "2\n2\n5\n");
  ASSERT_FALSE(r.signaled);
  ASSERT_EQ(r.status, 0);
  const CatalogueDump cat = readCatalogue(home.file("temp.qvx"));
  ASSERT_EQ(cat.dirs.size(), 3u);  // the base, DIR.MP3 and SUB
  const std::string& base = cat.dirs[0];
  // Header: the count, then each name and one 0x00.
  std::string header = bytes({2, 0}) + base + '\0';
  for (int k = 1; k <= 2; ++k) header += cat.dirs[k] + '\0';
  ASSERT_EQ(cat.raw.substr(0, header.size()), header);
  ASSERT_EQ(cat.raw.size(), header.size() + 3 * kRecordSize);

  // Each record by hand: name, subDir, size, the last 128 bytes when they are
  // an ID3v1 tag (else "TAG", the name as title, zeros and genre 255), the
  // step count, three header bytes, time, date.
  auto nameBlock = [](const std::string& title) {
    std::string block = "TAG" + title;
    block.resize(127, '\0');
    return block + '\xFF';
  };
  const uint16_t time = (13 << 11) | (5 << 5) | (4 / 2);
  const uint16_t date = ((2001 - 1980) << 9) | (7 << 5) | 4;
  struct Expected {
    std::string name;
    std::string fields;  // bytes 13 to 157
    bool checkTime;
  } expected[] = {
      {"SONG.MP3",
       bytes({0, 0, 0xD0, 0x01, 0, 0}) + tag1 +
           bytes({2, 0, 0, 0, 0xFB, 0x90, 0x44, time & 0xFF, time >> 8,
                  date & 0xFF, date >> 8}),
       true},
      {"SHORT.MP3",
       bytes({0, 0, 5, 0, 0, 0}) + nameBlock("SHORT") +
           bytes({3, 0, 0, 0, 0xE1, 'c', 0xFF}),
       false},
      {"EMPTY.MP3",
       bytes({0, 0, 0, 0, 0, 0}) + nameBlock("EMPTY") +
           bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF}),
       false},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    std::string found;
    for (size_t pos = header.size(); pos < cat.raw.size(); pos += kRecordSize) {
      std::string rec = cat.raw.substr(pos, kRecordSize);
      if (rec.compare(0, e.name.size() + 1, e.name + '\0') == 0) found = rec;
    }
    ASSERT_FALSE(found.empty());
    const size_t n = e.checkTime ? kRecordSize - 13 : kTimeOffset - 13;
    EXPECT_EQ(found.substr(13, n), e.fields.substr(0, n));
  }
}

}  // namespace
