// Command 3 through the real program, its input a pipe: catalogues written
// into the start directory as temp.qvx, then the menu choice and the keys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "browse/test_catalogue.h"
#include "e2e.h"
#include "platform/scoped_temp_dir.h"

namespace {

void writeCatalogue(const ScopedTempDir& home,
                    const std::vector<uint8_t>& bytes) {
  std::ofstream out(home.file("temp.qvx"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Menu choice 3, the keys (which end with "m"), then choice 5.
RunResult browse(const ScopedTempDir& home, const std::string& keys) {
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
    ScopedTempDir home;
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
  ScopedTempDir home;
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
    ScopedTempDir home;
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
  ScopedTempDir home;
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
