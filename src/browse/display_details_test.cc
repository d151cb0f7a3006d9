#include "browse/display_details.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "browse/load_ten.h"
#include "browse/view_data.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/launch_recorder.h"
#include "platform/testing/memory_disk.h"
#include "screen/banner.h"
#include "support/records.h"
#include "support/test_catalogue.h"

namespace {

std::string bannerText() {
  FakeConsole fake;
  ScopedConsole c(&fake);
  printHeader();
  return fake.screens().back();
}

DirList musicDirs() { return dirListOf("D:\\MUSIC", {"ROCK", "JAZZ"}); }

// Shows `record` as the only song of a one-page catalogue, with the scripted
// keys (which must leave with "x"). Returns the screens, banner cut off.
struct Details {
  LaunchRecorder launcher;
  MemoryDisk disk;  // where no song's file is: the lengths are estimates
  std::vector<std::string> screens;
  std::string pending;
  char result = 0;

  Details(const MusicRecord& record, const std::string& keys,
          int16_t listIndex = 1, const DirList& dirs = musicDirs(),
          int launchStatus = 0,
          const std::map<std::string, std::string>& files = {},
          const std::string& reply = "", const std::string& hostPath = "",
          bool present = false) {
    launcher.status = launchStatus;
    launcher.reply = reply;
    launcher.hostPath = hostPath;  // where the player is looked for
    launcher.present = present;
    for (const auto& [name, bytes] : files) disk.file(name) = bytes;
    MemoryFile file(catalogueBytes("D:\\MUSIC", {"ROCK", "JAZZ"}, {record}));
    MusicRecord page[kPageRecords] = {};
    page[0] = record;
    cleanRecord(&page[0]);
    int16_t limit = 1, offset = 0, numEntries = 1;
    FakeConsole fake(keys);
    ScopedConsole c(&fake);
    ScopedLauncher l(&launcher);
    ScopedDisk scopedDisk(&disk);
    result = displayDetails(&file, listIndex, 0, &limit, &offset, &numEntries,
                            page, &dirs);
    std::string banner = bannerText();
    for (const std::string& s : fake.screens()) {
      if (s.empty()) continue;
      EXPECT_EQ(s.substr(0, banner.size()), banner);
      screens.push_back(s.substr(banner.size()));
    }
    pending = fake.pending();
  }
};

// The line of the screen that begins with `label`, through its '\n'.
std::string lineOf(const std::string& screen, const std::string& label) {
  size_t at = screen.find(label);
  if (at == std::string::npos) return "missing " + label;
  return screen.substr(at, screen.find('\n', at) + 1 - at);
}

}  // namespace

TEST(DisplayDetails, WholeScreen) {
  MusicRecord r = songRecord(3);
  r.subDir = 1;
  Details d(r, "x", 23);
  EXPECT_EQ(d.result, 'x');
  ASSERT_EQ(d.screens.size(), 1u);
  EXPECT_EQ(d.screens[0],
            "  23.\t\tArtist:\t\tArtist 3\n"
            "\t\tTitle:\t\tTitle 3\n"
            "\t\tAlbum:\t\tAlbum\n"
            "\t\tComment:\tComment\n"
            " \t\tYear:\t\t1999\n"
            "\t\tDOS filename:\tSONG3.MP3\n"
            "\t\tFile size:\t3.81MB\n"
            "\t\tFile time:\t13:5:4\n"
            "\t\tFile date:\t7/4/2001\n"
            "\t\tBase directory:\tD:\\MUSIC\n"
            "\t\tSub-directory:\tROCK\n"
            "\t\tMPEG version:\t1.0\n"
            "\t\tMPEG layer:\tIII\n"
            "\t\tProtection bit:\tNot set\n"
            "\t\tBit rate:\t128 kBit\n"
            "\t\tSampling rate:\t44.1 kHz\n"
            "\t\tPadding bit:\tZero\n"
            "\t\tSong length:\t4 min 10 sec\n"
            "\n\t\t<-p   x h z c   n->");
}

TEST(DisplayDetails, SizesLengthsAndOddFields) {
  struct Case {
    int32_t size;
    uint8_t byteOne, byteTwo;
    int16_t subDir;
    const char* sizeLine;
    const char* lengthLine;
    const char* subLine;
  } cases[] = {
      // A "Bad" rate counts as 1 kbit/s.
      {3000000, 0xFB, 0xF0, 0, "\t\tFile size:\t2.86MB\n",
       "\t\tSong length:\t400 min 0 sec\n", "\t\tSub-directory:\tD:\\MUSIC\n"},
      // Free format: no length.
      {3000000, 0xFB, 0x00, 2, "\t\tFile size:\t2.86MB\n",
       "\t\tSong length:\t0 min 0 sec\n", "\t\tSub-directory:\tJAZZ\n"},
      // Beyond 32,767 seconds the true minutes and seconds.
      {2000000000, 0xFB, 0xF0, 0, "\t\tFile size:\t1907.35MB\n",
       "\t\tSong length:\t266666 min 40 sec\n",
       "\t\tSub-directory:\tD:\\MUSIC\n"},
      // Computed in double precision: a float would round the size to a
      // multiple of 128 bytes and lose a second here.
      {1073742014, 0xFB, 0xF0, 0, "\t\tFile size:\t1024.00MB\n",
       "\t\tSong length:\t143165 min 36 sec\n",
       "\t\tSub-directory:\tD:\\MUSIC\n"},
      {4000, 0xFB, 0x90, 0, "\t\tFile size:\t0.00MB\n",
       "\t\tSong length:\t0 min 0 sec\n", "\t\tSub-directory:\tD:\\MUSIC\n"},
      // MPEG 2.5 Layer III at 64 kbit/s: 4,000,000 bytes last 500 s.
      {4000000, 0xE3, 0x88, 0, "\t\tFile size:\t3.81MB\n",
       "\t\tSong length:\t8 min 20 sec\n", "\t\tSub-directory:\tD:\\MUSIC\n"},
      // Directory numbers the header does not list.
      {4000000, 0xFB, 0x90, 3, "\t\tFile size:\t3.81MB\n",
       "\t\tSong length:\t4 min 10 sec\n",
       "\t\tSub-directory:\t(unknown directory)\n"},
      {4000000, 0xFB, 0x90, -1, "\t\tFile size:\t3.81MB\n",
       "\t\tSong length:\t4 min 10 sec\n",
       "\t\tSub-directory:\t(unknown directory)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " sub " << c.subDir);
    MusicRecord r = songRecord(1);
    r.sizeMB = c.size;
    r.myFrame.byteOne = c.byteOne;
    r.myFrame.byteTwo = c.byteTwo;
    r.subDir = c.subDir;
    Details d(r, "x");
    ASSERT_EQ(d.screens.size(), 1u);
    EXPECT_EQ(lineOf(d.screens[0], "\t\tFile size:"), c.sizeLine);
    EXPECT_EQ(lineOf(d.screens[0], "\t\tSong length:"), c.lengthLine);
    EXPECT_EQ(lineOf(d.screens[0], "\t\tSub-directory:"), c.subLine);
  }
}

TEST(DisplayDetails, RawYearBytesAndAFullFileName) {
  MusicRecord r = songRecord(1);
  std::memset(r.id3Data.mp3Year, 0, 4);
  std::memset(r.fileName, 'N', sizeof r.fileName);  // no terminator
  Details d(r, "x");
  ASSERT_EQ(d.screens.size(), 1u);
  EXPECT_EQ(lineOf(d.screens[0], " \t\tYear:"),
            std::string(" \t\tYear:\t\t\0\0\0\0\n", 15));
  EXPECT_EQ(lineOf(d.screens[0], "\t\tDOS filename:"),
            "\t\tDOS filename:\tNNNNNNNNNNNNN\n");
}

TEST(DisplayDetails, HelpAndKeysThatDoNotLeave) {
  Details d(songRecord(1), "hxXqx");
  // Detail, help, detail (the "x" there only closed it), "X" and "q" redraw.
  ASSERT_EQ(d.screens.size(), 5u);
  EXPECT_EQ(d.screens[1],
            "\n\t\tKEY MAP FOR MP3 DETAIL SCREEN\n\n\t"
            "\"p\" view previous entry\n\t"
            "\"x\" exit to previous screen\n\t"
            "\"h\" this help screen\n\t"
            "\"z\" play in winamp\n\t"
            "\"c\" enqueue in winamp\n\t"
            "\"n\" view next entry\n\n\t"
            "press any key to exit this screen\n\t");
  EXPECT_EQ(d.screens[2], d.screens[0]);
  EXPECT_EQ(d.screens[4], d.screens[0]);
  EXPECT_EQ(d.pending, "");
}

TEST(DisplayDetails, PlayerHandOff) {
  const std::string player = "C:\\Progra~1\\Winamp\\winamp.exe";
  struct Case {
    int16_t subDir;
    char key;
    std::vector<std::string> args;
  } cases[] = {
      {0, 'z', {player, "D:\\MUSIC\\SONG1.MP3"}},
      {1, 'z', {player, "D:\\MUSIC\\ROCK\\SONG1.MP3"}},
      {1, 'c', {player, "/add", "D:\\MUSIC\\ROCK\\SONG1.MP3"}},
      {2, 'c', {player, "/add", "D:\\MUSIC\\JAZZ\\SONG1.MP3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " sub " << c.subDir);
    MusicRecord r = songRecord(1);
    r.subDir = c.subDir;
    Details d(r, std::string(1, c.key) + "x");
    ASSERT_EQ(d.launcher.calls.size(), 1u);
    EXPECT_EQ(d.launcher.calls[0].program, player);
    EXPECT_EQ(d.launcher.calls[0].args, c.args);
    std::vector<bool> isPath(c.args.size(), false);
    isPath.back() = true;  // only the song's path is a DOS path
    EXPECT_EQ(d.launcher.calls[0].isPath, isPath);
    // Only a queueing's reply is shown; a song played keeps the terminal.
    EXPECT_EQ(d.launcher.calls[0].forReply, c.key == 'c');
    // The player gets the terminal on a line of its own; the same screen
    // again, with a word for a song queued.
    ASSERT_EQ(d.screens.size(), 2u);
    ASSERT_TRUE(d.screens[0].ends_with("n->\n")) << d.screens[0];
    const std::string drawn = d.screens[0].substr(0, d.screens[0].size() - 1);
    EXPECT_EQ(d.screens[1],
              drawn + (c.key == 'c' ? "\n\t\tSONG1.MP3 was queued." : ""));
  }
}

// A song queued is said in one line below the key bar of the screen drawn
// next, with the number of songs waiting when the player's reply tells it,
// until the next key.
TEST(DisplayDetails, AQueuedSongIsSaidUntilTheNextKey) {
  const std::string bar = "\n\t\t<-p   x h z c   n->";
  const std::string queued = "\n\t\tSONG1.MP3 was queued";
  struct Case {
    const char* reply;
    int status;
    std::string said;  // after the key bar; "" for nothing
  } cases[] = {
      {"Queued \"/m/SONG1.MP3\": 3 songs waiting.\n", 0,
       queued + ", 3 songs waiting: the next \"z\" plays them."},
      {"Queued \"/m/SONG1.MP3\": 1 song waiting.\n", 0,
       queued + ", 1 song waiting: the next \"z\" plays it."},
      // A name may hold the words: the number is the one at the end.
      {"Queued \"/m/: 9 songs waiting.\": 12 songs waiting.", 0,
       queued + ", 12 songs waiting: the next \"z\" plays them."},
      {"", 0, queued + "."},  // a player that says nothing
      {"Queued x7 songs waiting.\n", 0, queued + "."},
      {"3 songs waiting.\n", 0,
       queued + ", 3 songs waiting: the next \"z\" plays them."},
      {"Queued: 3 songs waiting.\n", 1, ""},  // the player's own failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    MusicRecord r = songRecord(1);
    Details d(r, "ckx", 1, musicDirs(), c.status, {}, c.reply);
    ASSERT_EQ(d.screens.size(), 3u);
    EXPECT_TRUE(d.screens[0].ends_with(bar + "\n")) << d.screens[0];
    EXPECT_EQ(d.screens[1],
              d.screens[0].substr(0, d.screens[0].size() - 1) + c.said);
    EXPECT_TRUE(d.screens[2].ends_with(bar)) << d.screens[2];
  }
}

// Queueing with no player installed says that queueing needs it; playing
// with none (the host found nothing to open the song with either), or any
// launch that cannot start, says the player could not be started, and
// which program was looked for where, when the launcher can tell.
TEST(DisplayDetails, NoPlayerToQueueWithIsSaidApart) {
  const std::string bar = "\n\t\t<-p   x h z c   n->";
  const std::string queueing =
      "\n\n\t\tQueueing needs Winamp, which is not installed. Press any key.";
  const std::string notStarted =
      "\n\n\t\tThe player could not be started: press any key.";
  const std::string missing =
      "\n\n\t\tThe player could not be started: there is no quavrix-player "
      "in /opt/q/bin. Press any key.";
  const std::string unrunnable =
      "\n\n\t\tThe player could not be started: /opt/q/bin/quavrix-player "
      "cannot be run. Press any key.";
  const std::string stand = "/opt/q/bin/quavrix-player";
  struct Case {
    char key;
    int status;
    std::string said;
    std::string hostPath = "";
    bool present = false;
  } cases[] = {
      {'c', kLaunchNoProgram, queueing},
      {'c', kLaunchFailed, notStarted},
      {'z', kLaunchNoProgram, notStarted},
      {'z', kLaunchFailed, notStarted},
      {'z', kLaunchFailed, missing, stand},
      {'c', kLaunchFailed, missing, stand},
      {'z', kLaunchFailed, unrunnable, stand, true},
      {'c', kLaunchFailed, unrunnable, stand, true},
      {'z', kLaunchFailed,
       "\n\n\t\tThe player could not be started: there is no player. Press "
       "any key.",
       "player"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.status << " "
                                    << c.hostPath << " " << c.present);
    Details d(songRecord(1), std::string(1, c.key) + "qx", 1, musicDirs(),
              c.status, {}, "", c.hostPath, c.present);
    EXPECT_EQ(d.launcher.calls.size(), 1u);
    ASSERT_EQ(d.screens.size(), 2u);
    EXPECT_TRUE(d.screens[0].ends_with(bar + c.said)) << d.screens[0];
    EXPECT_EQ(d.screens[1] + c.said, d.screens[0]);
    EXPECT_EQ(d.pending, "");  // "q" was the key waited for
  }
}

TEST(DisplayDetails, APlayerThatCannotStartIsSaidWithAKeyWait) {
  const std::string bar = "\n\t\t<-p   x h z c   n->";
  const std::string said =
      bar + "\n\n\t\tThe player could not be started: press any key.";
  // -1: missing or not startable; any other status is the player's own.
  for (int status : {-1, 0, 1, 127}) {
    SCOPED_TRACE(status);
    Details d(songRecord(1), "zkcqx", 1, musicDirs(), status);
    EXPECT_EQ(d.launcher.calls.size(), 2u);
    ASSERT_EQ(d.screens.size(), status < 0 ? 3u : 5u);
    if (status < 0) {
      // One line below the key bar, one key ("k", "q") to go on, and the
      // screen drawn again as before.
      EXPECT_TRUE(d.screens[0].ends_with(said)) << d.screens[0];
      EXPECT_TRUE(d.screens[1].ends_with(said)) << d.screens[1];
      ASSERT_TRUE(d.screens[2].ends_with(bar));
      EXPECT_EQ(d.screens[2].substr(0, d.screens[2].size() - bar.size()) + said,
                d.screens[0]);
    } else {
      EXPECT_EQ(d.screens[0].find("could not be started"), std::string::npos);
    }
    EXPECT_EQ(d.result, 'x');
    EXPECT_EQ(d.pending, "");
  }
}

// The song's 8.3 name may have moved to another file since the build: the
// file must have the record's size and time, or nothing is started.
TEST(DisplayDetails, NoPlayerForAFileThatIsNotTheCataloguedSong) {
  const MusicRecord song = songRecord(1);  // 4,000,000 bytes, 13:05:04
  struct Case {
    const char* what;
    size_t size;
    uint16_t time;
    bool plays;
  } cases[] = {
      {"the same file", 4000000, song.ft.time, true},
      {"another size", 3999999, song.ft.time, false},
      {"another time", 4000000, static_cast<uint16_t>(song.ft.time + 1), false},
  };
  const std::string bar = "\n\t\t<-p   x h z c   n->";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MusicRecord r = song;
    r.ft.time = c.time;
    Details d(r, "zkx", 1, musicDirs(), 0,
              {{"D:\\MUSIC\\SONG1.MP3", std::string(c.size, 'x')}});
    EXPECT_EQ(d.launcher.calls.size(), c.plays ? 1u : 0u);
    if (!c.plays) {
      ASSERT_GE(d.screens.size(), 1u);
      EXPECT_TRUE(d.screens[0].ends_with(
          bar +
          "\n\n\t\tThis file has changed since the catalogue was built: "
          "nothing was played; press any key."))
          << d.screens[0];
      EXPECT_EQ(d.pending, "");
    }
  }
}

TEST(DisplayDetails, NoPlayerForAnUnknownDirectory) {
  MusicRecord r = songRecord(1);
  r.subDir = 99;
  Details d(r, "zcx");
  EXPECT_TRUE(d.launcher.calls.empty());
  EXPECT_EQ(d.screens.size(), 3u);
}

namespace {

// A visit to the list screen; returns the numbers and titles the detail
// screens showed, as "number:title", and the list pages drawn.
struct Stepping {
  std::vector<std::string> details;
  std::vector<std::string> pages;

  Stepping(int numSongs, const std::string& keys) {
    MemoryDisk disk;
    disk.file("temp.qvx") = songCatalogue(numSongs);
    FakeConsole fake(keys);
    ScopedConsole c(&fake);
    ScopedDisk d(&disk);
    viewData("temp.qvx");
    EXPECT_EQ(fake.pending(), "");
    for (const std::string& s : fake.screens()) {
      size_t artist = s.find(".\t\tArtist:");
      if (artist != std::string::npos) {
        size_t start = s.rfind('\n', artist) + 1;
        int number = std::stoi(s.substr(start, artist - start));
        std::string title = lineOf(s, "\t\tTitle:\t\t");
        title = title.substr(10, title.size() - 11);
        details.push_back(std::to_string(number) + ":" + title);
      } else if (s.find("<<[s]") != std::string::npos) {
        pages.push_back(shownPage(s));
      }
    }
  }
};

}  // namespace

TEST(DisplayDetails, SteppingAcrossPages) {
  struct Case {
    int numSongs;
    const char* keys;
    std::vector<std::string> details;
    std::vector<std::string> pages;
  } cases[] = {
      {23,
       "ld21\npnxm",
       {"21:Title 21", "20:Title 20", "21:Title 21"},
       {"1-10", "21-23", "21-23"}},
      {20,
       "ld20\nnxm",
       {"20:Title 20", "20:Title 20"},
       {"1-10", "11-20", "11-20"}},
      {20, "d1\npxm", {"1:Title 1", "1:Title 1"}, {"1-10", "1-10"}},
      // From song 10 of 14, "n" leaves the page 11 to 14 of four songs.
      {14,
       "d10\nnxnplm",
       {"10:Title 10", "11:Title 11"},
       {"1-10", "11-14", "11-14", "1-10", "11-14"}},
      // Back on the list after stepping, the paging keys go on from the page
      // the detail screen left: the read position is right.
      {25,
       "nd11\npxnnm",
       {"11:Title 11", "10:Title 10"},
       {"1-10", "11-20", "1-10", "11-20", "21-25"}},
      {25,
       "nd20\nnnpppxnm",
       {"20:Title 20", "21:Title 21", "22:Title 22", "21:Title 21",
        "20:Title 20", "19:Title 19"},
       {"1-10", "11-20", "11-20", "21-25"}},
      // Chosen by another number, the song keeps its own, and steps on
      // from it.
      {30,
       "nnd5\npxm",
       {"25:Title 25", "24:Title 24"},
       {"1-10", "11-20", "21-30", "21-30"}},
      {23,
       "nd-1\npnnxm",
       {"11:Title 11", "10:Title 10", "11:Title 11", "12:Title 12"},
       {"1-10", "11-20", "11-20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numSongs << " songs, keys " << c.keys);
    Stepping s(c.numSongs, c.keys);
    EXPECT_EQ(s.details, c.details);
    EXPECT_EQ(s.pages, c.pages);
  }
}

// Names longer than the reader's buffers come back cut; such a name is shown
// as a stand-in and no player path is built from it.
TEST(DisplayDetails, OverlongHeaderNames) {
  struct Case {
    std::string base;
    std::vector<std::string> subs;
    int16_t subDir;
    const char* baseLine;
    const char* subLine;
    bool plays;
  } cases[] = {
      {std::string(60, 'B'), {"ROCK"}, 1, "(unknown directory)", "ROCK", false},
      {"D:\\MUSIC",
       {"LONGNAME12", "JAZZ"},
       1,
       "D:\\MUSIC",
       "(unknown directory)",
       false},
      {"D:\\MUSIC", {"LONGNAME12", "JAZZ"}, 2, "D:\\MUSIC", "JAZZ", true},
      {"D:\\MUSIC", {"LONGNAME12", "JAZZ"}, 0, "D:\\MUSIC", "D:\\MUSIC", true},
      // Names exactly as long as the buffers allow are whole.
      {std::string(49, 'B'), {"EIGHTCHR"}, 1, nullptr, "EIGHTCHR", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " sub " + std::to_string(c.subDir));
    MusicRecord r = songRecord(1);
    r.subDir = c.subDir;
    MemoryDisk disk;
    disk.file("temp.qvx") = catalogueBytes(c.base, c.subs, {r, songRecord(2)});
    LaunchRecorder launcher;
    FakeConsole fake("d1\nzxm");
    ScopedConsole useConsole(&fake);
    ScopedDisk useDisk(&disk);
    ScopedLauncher useLauncher(&launcher);
    viewData("temp.qvx");
    std::vector<std::string> screens = fake.screens();
    // Banner, list, detail, detail again after "z", list.
    ASSERT_EQ(screens.size(), 6u);
    // The records after the header still line up.
    EXPECT_EQ(shownPage(screens[5]), "1-2");
    const std::string& detail = screens[4];
    EXPECT_EQ(lineOf(detail, "\t\tBase directory:"),
              "\t\tBase directory:\t" +
                  std::string(c.baseLine ? c.baseLine : c.base.c_str()) + "\n");
    EXPECT_EQ(lineOf(detail, "\t\tSub-directory:"),
              std::string("\t\tSub-directory:\t") + c.subLine + "\n");
    EXPECT_EQ(launcher.calls.size(), c.plays ? 1u : 0u);
  }
}
