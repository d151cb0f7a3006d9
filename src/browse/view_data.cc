#include "browse/view_data.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "browse/display_details.h"
#include "browse/load_ten.h"
#include "browse/pager.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/dir_list.h"
#include "platform/platform.h"
#include "screen/banner.h"
#include "screen/error_words.h"
#include "screen/file_text.h"
#include "screen/key_wait.h"

namespace {

void showHelp() {
  printHeader();
  cputs("\t<<< Keyboard Help >>>\n\n");
  cputs("\tButton\tOption\n\n");
  cputs("\td\tdisplays mp3 file's details: choose by number\n");
  cputs("\tn\tdisplays next ten entries\n");
  cputs("\tp\tdisplays previous ten entries\n");
  cputs("\ts\tdisplays first ten entries\n");
  cputs("\tl\tdisplays last ten[or less] entries\n");
  cputs("\tx\tdisplays current ten entries\n");
  cputs("\tm\treturns to main menu\n");
  waitForKey("\n\tPress any key to continue...\n\t");
}

// The catalogue could not be opened. Not there: nothing has been built in
// the start directory yet. Otherwise it is there and the reason is said
// (permission denied, too many open files, ...).
void showNoCatalogue(PlatformError why) {
  if (why == PlatformError::kNotFound) {
    cputs(
        "\tThere is no catalogue to view yet: load data from MP3 files "
        "first.\n");
  } else {
    cprintf("\tThe catalogue cannot be opened: %s.\n", describeError(why));
  }
  waitForKey("\n\tPress any key to continue...\n\t");
}

// The browser's state between keys. The read position of fp always stands
// at first + 1,580 * offset + 158 * limit: just past the page on screen.
struct Browser {
  File* fp;
  int32_t first;
  int16_t numEntries;
  MusicRecord* dataArray;
  int16_t offset;
  int16_t limit;
};

void seekPage(const Browser& b) {
  b.fp->seek(pageStart(b.first, b.offset), Whence::kSet);
}

void loadPage(const Browser& b) { loadTen(b.limit, b.fp, b.dataArray); }

void redraw(const Browser& b) { displayData(b.offset, b.limit, b.dataArray); }

void place(Browser* b, PagePlace page) {
  b->offset = page.offset;
  b->limit = page.limit;
}

void turnForward(Browser* b) {
  // The next page starts where this one ended: no seek. On the last page
  // the load reads nothing and the buffer keeps the page.
  place(b, nextPage({b->offset, b->limit}, b->numEntries));
  loadPage(*b);
}

void turnToFirst(Browser* b) {
  place(b, pageAt(0, b->numEntries));
  seekPage(*b);
  loadPage(*b);
}

void turnBack(Browser* b) {
  place(b, previousPage({b->offset, b->limit}));
  seekPage(*b);
  loadPage(*b);
}

void turnToLast(Browser* b) {
  place(b, lastPage(b->numEntries));
  seekPage(*b);
  loadPage(*b);
}

// The "d" key on a page with records: reads the song's number and opens its
// detail screen, which may leave another page in the buffer.
void chooseSong(Browser* b, const DirList& myDirs, char* response) {
  console().discardInput();
  cputs("\n\tChoose a file by number & press ENTER: \t");
  int16_t i = 0;
  // A reply without a number opens nothing; the list is drawn again.
  if (!console().readNumber(&i)) return;
  i = slotOfNumber(i, b->limit);
  // The song's own number in the catalogue, whatever number chose it.
  const int16_t listIndex =
      static_cast<int16_t>(kPageRecords * b->offset + i + 1);
  *response = displayDetails(b->fp, listIndex, i, &b->limit, &b->offset,
                             &b->numEntries, b->dataArray, &myDirs);
}

// Opens the catalogue and reads its header into *header. A catalogue that
// cannot be opened or read is said; one whose count is above 100 is not.
// Null then.
std::unique_ptr<File> openCatalogue(const char* infoFile,
                                    CatalogueHeader* header) {
  std::unique_ptr<File> fp = disk().open(infoFile, OpenMode::kRead);
  if (!fp) {
    showNoCatalogue(disk().lastError());
    return nullptr;
  }
  if (!readCatalogueHeader(fp.get(), header)) {
    // A count above 100: back to the menu without a word. A catalogue that
    // cannot be read is said, as no catalogue is.
    if (fp->lastError() != PlatformError::kNone) {
      cprintf("\tThe catalogue cannot be read: %s.\n",
              describeError(fp->lastError()));
      waitForKey("\n\tPress any key to continue...\n\t");
    }
    fp->close();
    return nullptr;
  }
  return fp;
}

// The list screen's keys, until "m" or the end of the input.
void browse(Browser* b, const DirList& myDirs) {
  char response = 0;
  while (response != 'm') {
    int key = console().readKey();
    if (key < 0) break;  // the input has ended
    response = static_cast<char>(key);
    switch (response) {
      case 'n':
        turnForward(b);
        redraw(*b);
        break;
      case 'p':
        turnBack(b);
        redraw(*b);
        break;
      case 's':
        turnToFirst(b);
        redraw(*b);
        break;
      case 'l':
        turnToLast(b);
        redraw(*b);
        break;
      case 'x':
        redraw(*b);
        break;
      case 'h':
        showHelp();
        redraw(*b);
        break;
      case 'd':
        if (b->limit < 1) break;  // no records: the key does nothing
        chooseSong(b, myDirs, &response);
        redraw(*b);
        break;
      default:
        break;  // other keys leave the screen as it is
    }
    console().discardInput();
  }
}

// One row of the list, "%4d. %-29s %s \n", put together by hand: printf's
// parsing of the format was most of a page's cost. Written in one piece as
// cprintf writes it.
void writeListRow(int number, const char* artist, const char* title) {
  constexpr size_t kArtistWidth = 29;
  const size_t artistLength = std::strlen(artist);
  const size_t titleLength = std::strlen(title);
  char row[256];
  if (artistLength + titleLength > sizeof row - 64) {  // never from a page
    cprintf("%4d. %-29s %s \n", number, artist, title);
    return;
  }
  char digits[16];
  const size_t numberLength =
      std::to_chars(digits, digits + sizeof digits, number).ptr - digits;
  char* out = row;
  for (size_t i = numberLength; i < 4; ++i) *out++ = ' ';
  out = std::copy_n(digits, numberLength, out);
  *out++ = '.';
  *out++ = ' ';
  out = std::copy_n(artist, artistLength, out);
  for (size_t i = artistLength; i < kArtistWidth; ++i) *out++ = ' ';
  *out++ = ' ';
  out = std::copy_n(title, titleLength, out);
  *out++ = ' ';
  *out++ = '\n';
  console().write(row, static_cast<size_t>(out - row));
}

}  // namespace

int displayData(int16_t offset, int16_t limit, const MusicRecord* tenRec) {
  printHeader();
  // A page is drawn at every key: its texts are shown without a copy each
  // where nothing needs changing.
  const bool onTerminal = console().outputIsTerminal();
  for (int16_t k = 0; k < limit; ++k) {
    const Mp3Info& tag = tenRec[k].id3Data;
    char artist[64], title[64];
    writeListRow(kPageRecords * offset + k + 1,
                 onTerminal ? fileText(tag.mp3Artist, artist, sizeof artist)
                            : tag.mp3Artist,
                 onTerminal ? fileText(tag.mp3Title, title, sizeof title)
                            : tag.mp3Title);
  }
  cputs("\n\n    <<[s] <-[p] [m] [d] [h] [n]-> [l]>>\n  ");
  return 0;
}

int16_t viewData(const char* infoFile) {
  auto dataArray = std::make_unique<MusicRecord[]>(kPageRecords);
  console().discardInput();
  printHeader();
  auto header = std::make_unique<CatalogueHeader>();
  std::unique_ptr<File> fp = openCatalogue(infoFile, header.get());
  if (!fp) return 0;
  DirList myDirs;
  fillDirList(*header, &myDirs);

  Browser b{fp.get(), header->first, header->numEntries, dataArray.get(),
            0,        kPageRecords};
  header.reset();
  place(&b, pageAt(0, b.numEntries));
  loadPage(b);  // the header reader left the position at first
  redraw(b);
  browse(&b, myDirs);
  fp->close();
  return 0;
}
