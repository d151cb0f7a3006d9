#include "listing/song_fields.h"

#include <cstdio>
#include <cstring>

#include "catalogue/clean_record.h"
#include "catalogue/song_path.h"
#include "mpeg/header_fields.h"
#include "mpeg/rates.h"
#include "mpeg/song_length.h"
#include "platform/console/terminal_text.h"

namespace {

bool hasTag(const Mp3Info& tag) {
  return std::memcmp(tag.tagID, "TAG", 3) == 0;
}

unsigned daysIn(unsigned month, unsigned year) {
  constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string textOf(const char* field, size_t width) {
  return listingText(field, strnlen(field, width));
}

}  // namespace

std::string listingText(const char* bytes, size_t size) {
  std::string text;
  renderForTerminal(bytes, size, true, &text);
  for (char& c : text) {
    if (c == '\t' || c == '\n') c = ' ';
  }
  return text;
}

std::string isoTime(FTime ft) {
  const unsigned year = ftYear(ft) + 1980, month = ftMonth(ft);
  const unsigned day = ftDay(ft), hour = ftHour(ft), minute = ftMin(ft);
  const unsigned second = ftSec2(ft) * 2;
  if (month < 1 || month > 12 || day < 1 || day > daysIn(month, year) ||
      hour > 23 || minute > 59 || second > 59) {
    return "";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", year, month,
                day, hour, minute, second);
  return text;
}

void describeSong(const MusicRecord& stored, int32_t number,
                  const DirList& dirs, SongFields* fields) {
  SongFields& f = *fields;
  f = SongFields();
  f.number = number;
  const char* base = dirName(dirs, 0);
  const char* sub = dirName(dirs, stored.subDir);
  f.knownDirectory = base != nullptr && sub != nullptr;
  if (f.knownDirectory) {
    std::string dir = base;
    if (stored.subDir != 0) {
      if (dir.empty() || dir.back() != '\\') dir += '\\';
      dir += sub;
    }
    f.directory = listingText(dir.data(), dir.size());
  }
  f.file = textOf(stored.fileName, kFileNameSize);
  f.size = stored.sizeMB;
  f.time = isoTime(stored.ft);

  // Track and genre are read before the clean-up, which may write a
  // stand-in over the comment's track byte.
  const Mp3Info& raw = stored.id3Data;
  if (hasTag(raw)) {
    f.genre = static_cast<unsigned char>(raw.mp3Genre);
    if (raw.mp3Comment[28] == '\0' && raw.mp3Comment[29] != '\0') {
      f.track = static_cast<unsigned char>(raw.mp3Comment[29]);
    }
  }
  MusicRecord clean = stored;
  cleanRecord(&clean);
  const Mp3Info& tag = clean.id3Data;
  f.title = textOf(tag.mp3Title, sizeof tag.mp3Title);
  f.artist = textOf(tag.mp3Artist, sizeof tag.mp3Artist);
  f.album = textOf(tag.mp3Album, sizeof tag.mp3Album);
  f.comment = textOf(tag.mp3Comment, sizeof tag.mp3Comment);
  // The detail screen prints all four year bytes; a shorter year is padded
  // with zero bytes, which a listing leaves out.
  f.year = textOf(tag.mp3Year, sizeof tag.mp3Year);

  const uint8_t one = stored.myFrame.byteOne, two = stored.myFrame.byteTwo;
  f.version = versionText(one);
  f.layer = layerText(one);
  f.crc = crcFollows(one);
  f.bitRate = bitRateOf(two, versionCode(one), layerCode(one));
  f.sampleRate = sampleRateOf(two, versionCode(one));
  f.padding = paddingBit(two) ? 1 : 0;

  // As the detail screen: from the song's file when it can be read (which
  // also tells a varying rate and its average), else the record's estimate.
  char fullPath[kFullPathSize];
  if (buildSongPath(dirs, stored, fullPath)) {
    f.dosPath = fullPath;
    const SongTiming timing = songTiming(fullPath, stored.sizeMB, f.bitRate);
    f.seconds = timing.seconds;
    // An average too low to be a rate would read as a marker.
    if (timing.vbr && timing.averageKbit > kBadRate) {
      f.vbr = true;
      f.bitRate = timing.averageKbit;
    }
  } else {
    f.seconds = songSeconds(stored.sizeMB, f.bitRate);
  }
}
