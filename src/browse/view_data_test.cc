#include "browse/view_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/host_disk.h"
#include "platform/testing/launch_recorder.h"
#include "platform/testing/memory_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/test_catalogue.h"

namespace {

// Browses a catalogue of `numSongs` test songs with the scripted keys, which
// must end the visit with "m"; returns the screens drawn.
struct Visit {
  MemoryDisk disk;
  LaunchRecorder launcher;
  std::vector<std::string> screens;
  std::string pending;

  Visit(const std::string& catalogue, const std::string& keys) {
    disk.file("temp.qvx") = catalogue;
    FakeConsole fake(keys);
    ScopedConsole c(&fake);
    ScopedDisk d(&disk);
    ScopedLauncher l(&launcher);
    viewData("temp.qvx");
    screens = fake.screens();
    pending = fake.pending();
  }
  // The pages the list screens showed; other screens are skipped.
  std::vector<std::string> pages() const {
    std::vector<std::string> result;
    for (const std::string& s : screens) {
      if (s.find("<<[s]") != std::string::npos) result.push_back(shownPage(s));
    }
    return result;
  }
};

using Pages = std::vector<std::string>;

}  // namespace

TEST(ViewData, PagingKeys) {
  struct Case {
    int numSongs;
    const char* keys;
    Pages pages;  // the first screen, then one per redraw
  } cases[] = {
      {0, "npslxm", {"", "", "", "", "", ""}},
      {7, "npslm", {"1-7", "1-7", "1-7", "1-7", "1-7"}},
      {10, "nlm", {"1-10", "1-10", "1-10"}},
      {20, "nnpm", {"1-10", "11-20", "11-20", "1-10"}},
      {23, "lnpnm", {"1-10", "21-23", "21-23", "11-20", "21-23"}},
      {25,
       "nnnppplsm",
       {"1-10", "11-20", "21-25", "21-25", "11-20", "1-10", "1-10", "21-25",
        "1-10"}},
      {30, "lpnnm", {"1-10", "21-30", "11-20", "21-30", "21-30"}},
      {12345,
       "lnpnsm",
       {"1-10", "12341-12345", "12341-12345", "12331-12340", "12341-12345",
        "1-10"}},
      // Keys outside the table, upper case included, draw nothing.
      {25, "nNDL5 \x1bm", {"1-10", "11-20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numSongs << " songs, keys " << c.keys);
    Visit v(songCatalogue(c.numSongs), c.keys);
    EXPECT_EQ(v.pages(), c.pages);
    EXPECT_EQ(v.pending, "");
  }
}

TEST(ViewData, StartScreensAndLeavingOnM) {
  Visit v(songCatalogue(3), "m");
  // A cleared screen with the banner only, then the list; "m" draws nothing.
  ASSERT_EQ(v.screens.size(), 3u);
  EXPECT_EQ(v.screens[0], "");
  EXPECT_EQ(v.screens[2].substr(v.screens[1].size()),
            "   1. Artist 1" + std::string(22, ' ') + "Title 1 \n" +
                "   2. Artist 2" + std::string(22, ' ') + "Title 2 \n" +
                "   3. Artist 3" + std::string(22, ' ') + "Title 3 \n" +
                "\n\n    <<[s] <-[p] [m] [d] [h] [n]-> [l]>>\n  ");
}

TEST(ViewData, FiveDigitNumbersPushTheLine) {
  Visit v(songCatalogue(12345), "lm");
  // Artist 12345 is 12 characters, filled to 29, then a blank.
  std::string line =
      "12345. Artist 12345" + std::string(18, ' ') + "Title 12345 \n";
  EXPECT_NE(v.screens.back().find(line), std::string::npos);
}

// A row as the list draws it: the number right-aligned in four, the artist
// filled to 29 and never cut, a blank, the title and a blank. On a terminal
// a tab or line end in a text is DEL, one column for one byte; on a pipe the
// bytes stay.
TEST(ViewData, RowsOnAPipeAndOnATerminal) {
  struct Case {
    int16_t offset;
    std::string artist, title;
    bool terminal;
    std::string row;
  } cases[] = {
      {0, "Artist", "Song", false,
       "   1. Artist" + std::string(24, ' ') + "Song \n"},
      {999, "A", "", false, "9991. A" + std::string(30, ' ') + "\n"},
      {3276, std::string(29, 'a'), "T", false,
       "32761. " + std::string(29, 'a') + " T \n"},
      {0, "Tab\there", "Line\nend", false,
       "   1. Tab\there" + std::string(22, ' ') + "Line\nend \n"},
      {0, "Tab\there", "Line\nend", true,
       "   1. Tab\x7fhere" + std::string(22, ' ') +
           "Line\x7f"
           "end \n"},
      {0, "\xC9t\xE9", "\x85", true,
       "   1. \xC9t\xE9" + std::string(27, ' ') + "\x85 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    MusicRecord r{};
    c.artist.copy(r.id3Data.mp3Artist, sizeof r.id3Data.mp3Artist - 1);
    c.title.copy(r.id3Data.mp3Title, sizeof r.id3Data.mp3Title - 1);
    FakeConsole fake;
    fake.setTerminal(c.terminal);
    ScopedConsole use(&fake);
    displayData(c.offset, 1, &r);
    // Between the banner's last line and the key line.
    const std::string screen = fake.screens().back();
    const size_t start = screen.find("*\n\n") + 3;
    EXPECT_EQ(screen.substr(start, screen.find("\n\n    <<[s]") - start),
              c.row);
  }
}

TEST(ViewData, HelpScreenThenAnyKeyRedraws) {
  Visit v(songCatalogue(12), "nhxm");
  ASSERT_EQ(v.screens.size(), 6u);
  EXPECT_EQ(v.screens[4].substr(v.screens[1].size()),
            "\t<<< Keyboard Help >>>\n\n"
            "\tButton\tOption\n\n"
            "\td\tdisplays mp3 file's details: choose by number\n"
            "\tn\tdisplays next ten entries\n"
            "\tp\tdisplays previous ten entries\n"
            "\ts\tdisplays first ten entries\n"
            "\tl\tdisplays last ten[or less] entries\n"
            "\tx\tdisplays current ten entries\n"
            "\tm\treturns to main menu\n"
            "\n\tPress any key to continue...\n\t");
  // The "x" only closed the help; the page is the one shown before it.
  EXPECT_EQ(shownPage(v.screens[5]), "11-12");
}

TEST(ViewData, HeaderCounts) {
  std::vector<std::string> hundred;
  for (int k = 0; k < 100; ++k) hundred.push_back("S" + std::to_string(k));
  std::vector<std::string> hundredOne = hundred;
  hundredOne.push_back("EXTRA");
  std::vector<MusicRecord> two = {songRecord(1), songRecord(2)};

  // 100 names are read, so the records after them line up.
  Visit ok(catalogueBytes("C:\\M", hundred, two), "m");
  EXPECT_EQ(ok.pages(), Pages{"1-2"});

  // 101: back at once with the banner only, without reading a key.
  Visit bad(catalogueBytes("C:\\M", hundredOne, two), "m");
  EXPECT_EQ(bad.screens.size(), 2u);
  EXPECT_EQ(bad.pending, "m");
}

TEST(ViewData, PartialLastRecordIsNotCounted) {
  std::string bytes = songCatalogue(21);
  bytes.resize(bytes.size() + 100);
  Visit v(bytes, "nnnpm");
  EXPECT_EQ(v.pages(), (Pages{"1-10", "11-20", "21-21", "21-21", "11-20"}));
}

TEST(ViewData, AnUnreadableCatalogueIsSaidAndNotBrowsed) {
  struct Case {
    const char* what;
    void (*inject)(FileFaults*);
  };
  const Case cases[] = {
      {"seek fails", [](FileFaults* f) { f->failSeeks = true; }},
      {"count unreadable", [](FileFaults* f) { f->readRoom = 1; }},
      {"names unreadable", [](FileFaults* f) { f->readRoom = 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk memory;
    memory.file("temp.qvx") = songCatalogue(3);
    FaultDisk disk(&memory);
    c.inject(&disk.reading);
    FakeConsole fake("zm");
    ScopedConsole useConsole(&fake);
    ScopedDisk useDisk(&disk);
    viewData("temp.qvx");
    EXPECT_NE(fake.output().find("The catalogue cannot be read"),
              std::string::npos);
    EXPECT_EQ(fake.output().find("<<[s]"), std::string::npos);
    EXPECT_EQ(fake.pending(), "m");  // one key taken, nothing else
  }
}

TEST(ViewData, NoCatalogueShowsANoteAndWaitsForAKey) {
  MemoryDisk disk;  // holds no temp.qvx
  FakeConsole fake("zm");
  ScopedConsole c(&fake);
  ScopedDisk d(&disk);
  viewData("temp.qvx");
  EXPECT_NE(fake.output().find("There is no catalogue to view yet"),
            std::string::npos);
  EXPECT_EQ(fake.pending(), "m");  // one key taken, nothing else
}

// "No catalogue yet" only when there is none; one that is there but cannot
// be opened is said with the reason, and waits for a key all the same.
TEST(ViewData, ACatalogueThatCannotBeOpenedIsSaidWithTheReason) {
  struct Case {
    PlatformError error;
    const char* words;
  };
  const Case cases[] = {
      {PlatformError::kNotFound, "There is no catalogue to view yet"},
      {PlatformError::kNoAccess,
       "\tThe catalogue cannot be opened: permission denied.\n"},
      {PlatformError::kNoHandles,
       "\tThe catalogue cannot be opened: too many files are open.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    MemoryDisk memory;
    memory.file("temp.qvx") = songCatalogue(3);
    FaultDisk disk(&memory);
    disk.unopenable = {"temp.qvx"};
    disk.error = c.error;
    FakeConsole fake("zm");
    ScopedConsole useConsole(&fake);
    ScopedDisk useDisk(&disk);
    viewData("temp.qvx");
    EXPECT_NE(fake.output().find(c.words), std::string::npos) << fake.output();
    EXPECT_EQ(fake.output().find(c.error == PlatformError::kNotFound
                                     ? "cannot be opened"
                                     : "no catalogue to view yet"),
              std::string::npos);
    EXPECT_EQ(fake.pending(), "m");  // one key taken, nothing else
  }
}

TEST(ViewData, ChoosingASongByNumber) {
  struct Case {
    int numSongs;
    const char* keys;    // "m" follows
    const char* opened;  // the detail screen's first line
  } cases[] = {
      {30, "nnd25\nx",
       "  25.\t\tArtist:\t\tArtist 25\n\t\tTitle:\t\tTitle 25\n"},
      // The number in front is the song's own, whatever number chose it.
      {30, "nnd5\nx", "  25.\t\tArtist:\t\tArtist 25\n"},
      {30, "nnd0\nx", "  21.\t\tArtist:\t\tArtist 21\n"},
      {30, "nnd-3\nx", "  21.\t\tArtist:\t\tArtist 21\n"},
      {25, "nnd29\nx", "  25.\t\tArtist:\t\tArtist 25\n"},
      {25, "nd3\nx", "  13.\t\tArtist:\t\tArtist 13\n"},
      {25, "nd25\nx", "  15.\t\tArtist:\t\tArtist 15\n"},
      {25, "d10\nx", "  10.\t\tArtist:\t\tArtist 10\n"},
      // ENTER alone keeps the prompt waiting; the rest of the line goes.
      {30, "nnd\n\n  7abc\nx", "  27.\t\tArtist:\t\tArtist 27\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Visit v(songCatalogue(c.numSongs), std::string(c.keys) + "m");
    EXPECT_EQ(v.pending, "");
    bool found = false;
    for (const std::string& s : v.screens) {
      if (s.find("\n\t\tDOS filename:") == std::string::npos) continue;
      found = true;
      EXPECT_EQ(s.substr(v.screens[1].size(), std::string(c.opened).size()),
                c.opened);
    }
    EXPECT_TRUE(found);
    // The prompt stood below the list from which the song was chosen.
    EXPECT_NE(v.screens[v.screens.size() - 3].find(
                  "\n\tChoose a file by number & press ENTER: \t"),
              std::string::npos);
  }
}

TEST(ViewData, ChoosingWithoutANumberOrWithoutRecords) {
  // A reply without a number opens nothing and draws the list again.
  Visit noNumber(songCatalogue(12), "nd  abc\nm");
  EXPECT_EQ(noNumber.pages(), (Pages{"1-10", "11-12", "11-12"}));
  EXPECT_EQ(noNumber.pending, "");
  // No records: "d" does nothing at all, so "5" is just an unlisted key.
  Visit empty(songCatalogue(0), "d5\nm");
  EXPECT_EQ(empty.pages(), Pages{""});
  EXPECT_EQ(empty.screens.back().find("Choose"), std::string::npos);
}

// The same paths over a real file: the host file's buffered byte reads of
// the header must leave the block reads and seeks of the pages exact.
TEST(ViewData, RealCatalogueInATemporaryDirectory) {
  ScopedTempDir home;
  std::unique_ptr<Disk> disk = makeHostDiskIn(home.path());
  ScopedDisk useDisk(disk.get());
  const char subs[2][kSubNameSize] = {"ROCK", "JAZZ"};
  {
    std::unique_ptr<File> file =
        createCatalogue("temp.qvx", 2, "D:\\MUSIC", subs);
    ASSERT_TRUE(file);
    for (int n = 1; n <= 25; ++n)
      ASSERT_TRUE(appendRecord(file.get(), songRecord(n)));
    ASSERT_TRUE(file->close());
  }
  FakeConsole fake("nnpld22\npppxnsm");
  ScopedConsole c(&fake);
  viewData("temp.qvx");
  EXPECT_EQ(fake.pending(), "");
  Pages pages;
  std::vector<std::string> details;
  for (const std::string& s : fake.screens()) {
    if (s.find("<<[s]") != std::string::npos) pages.push_back(shownPage(s));
    size_t at = s.find("\t\tTitle:\t\t");
    if (at != std::string::npos) {
      details.push_back(s.substr(at + 10, s.find('\n', at) - at - 10));
    }
  }
  EXPECT_EQ(pages, (Pages{"1-10", "11-20", "21-25", "11-20", "21-25", "11-20",
                          "21-25", "1-10"}));
  EXPECT_EQ(details, (std::vector<std::string>{"Title 22", "Title 21",
                                               "Title 20", "Title 19"}));
}
