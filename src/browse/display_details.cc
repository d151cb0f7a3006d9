#include "browse/display_details.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "browse/load_ten.h"
#include "browse/pager.h"
#include "browse/player_words.h"
#include "catalogue/song_file.h"
#include "mpeg/header_fields.h"
#include "mpeg/rates.h"
#include "mpeg/song_length.h"
#include "platform/platform.h"
#include "screen/banner.h"
#include "screen/file_text.h"
#include "screen/key_wait.h"

namespace {

constexpr float kBytesPerMB = 1048576.0f;

// Shown for a directory number that the catalogue's header does not list.
constexpr const char* kUnknownDir = "(unknown directory)";

const char* dirOrStandIn(const DirList& dirs, int16_t subDir) {
  const char* name = dirName(dirs, subDir);
  return name ? name : kUnknownDir;
}

void drawDetails(int16_t listIndex, const MusicRecord& r, const DirList& dirs) {
  const Mp3Info& tag = r.id3Data;  // texts terminated by loadTen's clean-up
  // A damaged record's name may fill all 13 bytes.
  char fileName[kFileNameSize + 1] = {};
  std::memcpy(fileName, r.fileName, kFileNameSize);

  // Every text from the catalogue goes through fileText: none may lay out
  // the screen.
  std::string year = fileText(tag.mp3Year, sizeof tag.mp3Year);
  // A year that is not there is four zero bytes, which a DOS screen shows as
  // blanks; a terminal would show stand-ins. Through a pipe they stay.
  if (console().outputIsTerminal()) {
    std::replace(year.begin(), year.end(), '\0', ' ');
  }
  printHeader();
  cprintf("%4d.\t\tArtist:\t\t%s\n\t\tTitle:\t\t%s\n", listIndex,
          fileText(tag.mp3Artist).c_str(), fileText(tag.mp3Title).c_str());
  cprintf("\t\tAlbum:\t\t%s\n\t\tComment:\t%s\n ",
          fileText(tag.mp3Album).c_str(), fileText(tag.mp3Comment).c_str());
  cprintf("\t\tYear:\t\t%c%c%c%c\n", year[0], year[1], year[2], year[3]);
  cprintf("\t\tDOS filename:\t%s\n", fileText(fileName).c_str());
  cprintf("\t\tFile size:\t%3.2lfMB\n", r.sizeMB / double{kBytesPerMB});
  cprintf("\t\tFile time:\t%u:%u:%u\n", ftHour(r.ft), ftMin(r.ft),
          ftSec2(r.ft) * 2);
  cprintf("\t\tFile date:\t%u/%u/%u\n", ftMonth(r.ft), ftDay(r.ft),
          ftYear(r.ft) + 1980);
  // The base directory is the path the user typed, in the terminal's own
  // letters, and the names below it the host's: shown as typed text.
  cputs("\t\tBase directory:\t");
  cputsTyped(fileText(dirOrStandIn(dirs, 0)).c_str());
  cputs("\n\t\tSub-directory:\t");
  cputsTyped(fileText(dirOrStandIn(dirs, r.subDir)).c_str());
  cputs("\n");
  // From the file the player would be handed, when the record names one:
  // it also tells a varying rate, whose first frame's rate is no guide.
  const uint8_t one = r.myFrame.byteOne, two = r.myFrame.byteTwo;
  const int firstRate = bitRateOf(two, versionCode(one), layerCode(one));
  char path[kFullPathSize];
  SongTiming timing;
  if (buildSongPath(dirs, r, path)) {
    timing = songTiming(path, r.sizeMB, firstRate);
  } else {
    timing.seconds = songSeconds(r.sizeMB, firstRate);
  }
  int version = printVersion(one);
  int layer = printLayer(one);
  printProtect(one);
  if (timing.vbr) {
    printVbrRate(timing.averageKbit);
  } else {
    printBitRate(two, version, layer);
  }
  printSampRate(two, version);
  printPadBit(two);
  const int32_t seconds = timing.seconds;
  cprintf("\t\tSong length:\t%d min %d sec\n", seconds / 60, seconds % 60);
  cputs("\n\t\t<-p   x h z c   n->");
}

void showHelp() {
  printHeader();
  cputs("\n\t\tKEY MAP FOR MP3 DETAIL SCREEN\n\n\t");
  cputs("\"p\" view previous entry\n\t");
  cputs("\"x\" exit to previous screen\n\t");
  cputs("\"h\" this help screen\n\t");
  cputs("\"z\" play in winamp\n\t");
  cputs("\"c\" enqueue in winamp\n\t");
  cputs("\"n\" view next entry\n\n\t");
  // Whatever the key, even "x", it only closes the help.
  waitForKey("press any key to exit this screen\n\t");
}

// Hands the song to the player ("/add" in front of it to enqueue) and waits.
// The player is handed the terminal at the start of a line, so that what it
// says does not run on from the key bar. A player that is missing or cannot
// be started is said below the key bar, or the screen would be drawn again
// as if the song had played; queueing without the player says that only the
// player keeps a queue (where no player is installed a song may still be
// played by whatever opens its type). The player's own exit status is its
// business, but for a song queued: then the line to show below the next
// key bar is returned.
std::string launchPlayer(const char* fullPath, bool enqueue) {
  LaunchArg args[3];
  int numArgs = 0;
  args[numArgs++] = {kPlayerPath, false};
  if (enqueue) args[numArgs++] = {"/add", false};
  args[numArgs++] = {fullPath, true};
  cputs("\n");
  console().flush();  // the player takes over the terminal
  std::string reply;
  const int result =
      enqueue ? launcher().spawnWaitForReply(kPlayerPath, args, numArgs, &reply)
              : launcher().spawnWait(kPlayerPath, args, numArgs);
  if (enqueue && result == kLaunchNoProgram) {
    waitForKey(
        "\n\t\tQueueing needs Winamp, which is not installed. Press any key.");
  } else if (result < 0) {
    waitForKey(notStartedText().c_str());
  } else if (enqueue && result == 0) {
    return queuedText(fullPath, reply);
  }
  return "";
}

// The page buffer and its place in the catalogue, as displayDetails was
// lent them, with the song shown: its slot i and its number listIndex.
struct DetailPlace {
  File* fp;
  int16_t* limit;
  int16_t* offset;
  const int16_t* numEntries;
  MusicRecord* oneRec;
  int16_t i;
  int16_t listIndex;
};

// The next song: the next slot, or the next page's first once this page's
// last is shown. At the catalogue's last song nothing moves.
void stepNext(DetailPlace* at) {
  if (at->i + 1 < *at->limit) {
    ++at->i;
    ++at->listIndex;
  } else if (!isLastPage({*at->offset, *at->limit}, *at->numEntries)) {
    // This page is full, so the position is at the next page's start.
    const PagePlace next = nextPage({*at->offset, *at->limit}, *at->numEntries);
    *at->offset = next.offset;
    *at->limit = next.limit;
    at->i = 0;
    ++at->listIndex;
    loadTen(*at->limit, at->fp, at->oneRec);
  }
}

// The previous song: the slot before, or the previous page's last at a
// page's first slot. At the catalogue's first song nothing moves.
void stepPrevious(DetailPlace* at) {
  if (at->i > 0) {
    --at->i;
    --at->listIndex;
  } else if (*at->offset > 0) {
    at->fp->seek(-backToPreviousPage({*at->offset, *at->limit}), Whence::kCur);
    const PagePlace previous = previousPage({*at->offset, *at->limit});
    *at->offset = previous.offset;
    *at->limit = previous.limit;
    at->i = kPageRecords - 1;
    --at->listIndex;
    loadTen(*at->limit, at->fp, at->oneRec);
  }
}

// The "z" key plays the song, "c" (enqueue) queues it. The song's 8.3 name
// may have moved to another file since the build: the song is played from
// where it is now, and nothing when no file of its directory holds it. A
// missing file, and a record whose directory the header lacks, are as
// before: the player says the one, the other gets no path and no play.
// Returns the line to show below the next key bar.
std::string playOrQueue(const DirList& dirs, const MusicRecord& r,
                        bool enqueue) {
  char fullPath[kFullPathSize] = "";
  switch (findSongFile(dirs, r, fullPath)) {
    case SongFile::kAtItsName:
    case SongFile::kMoved:
    case SongFile::kMissing:
      return launchPlayer(fullPath, enqueue);
    case SongFile::kChanged:
      waitForKey(enqueue ? "\n\n\t\tThis file has changed since the "
                           "catalogue was built: nothing was queued; press "
                           "any key."
                         : "\n\n\t\tThis file has changed since the "
                           "catalogue was built: nothing was played; press "
                           "any key.");
      break;
    case SongFile::kNoPath:
      break;
  }
  return "";
}

}  // namespace

char displayDetails(File* fp, int16_t listIndex, int16_t i, int16_t* limit,
                    int16_t* offset, int16_t* numEntries, MusicRecord* oneRec,
                    const DirList* subDir) {
  assert(*limit >= 1 && i >= 0 && i < *limit);
  DetailPlace at{fp, limit, offset, numEntries, oneRec, i, listIndex};
  std::string note;  // a line below the key bar, until the next key
  for (;;) {
    drawDetails(at.listIndex, oneRec[at.i], *subDir);
    cputs(note.c_str());
    note.clear();
    int userIn = console().readKey();
    console().discardInput();
    switch (userIn) {
      case -1:  // the input has ended
      case 'x':
        return 'x';
      case 'h':
        showHelp();
        break;
      case 'n':
        stepNext(&at);
        break;
      case 'p':
        stepPrevious(&at);
        break;
      case 'z':
      case 'c':
        note = playOrQueue(*subDir, oneRec[at.i], userIn == 'c');
        break;
      default:
        break;  // drawn again below
    }
  }
}
