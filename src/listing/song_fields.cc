#include "listing/song_fields.h"

#include <cstdio>
#include <cstring>

#include "catalogue/clean_record.h"
#include "catalogue/song_path.h"
#include "mpeg/header_fields.h"
#include "mpeg/rates.h"
#include "mpeg/song_length.h"
#include "platform/console/terminal_text.h"
#include "platform/platform.h"

namespace {

// The genre byte of a tag that names no genre.
constexpr int kNoGenreByte = 255;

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

// The cleaned text of a tag field, or "" when the clean-up put a stand-in in
// place of what the field held (the cleaned text is then no start of it).
std::string tagText(const char* raw, const char* clean, size_t width) {
  const size_t rawSize = strnlen(raw, width);
  const size_t cleanSize = strnlen(clean, width);
  if (cleanSize > rawSize || std::memcmp(raw, clean, cleanSize) != 0) {
    return "";
  }
  return listingText(clean, cleanSize);
}

bool hasDigit(const std::string& text) {
  for (char c : text) {
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

// The time read from the song's file, and the average of a varying rate.
void setTiming(const SongTiming& timing, SongFields* f) {
  f->seconds = timing.seconds;
  // An average too low to be a rate would read as a marker.
  if (timing.vbr && timing.averageKbit > kBadRate) {
    f->vbr = true;
    f->bitRate = timing.averageKbit;
  }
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

void describeRecord(const MusicRecord& stored, int32_t number,
                    SongFields* fields) {
  SongFields& f = *fields;
  f = SongFields();
  f.number = number;
  f.file = textOf(stored.fileName, kFileNameSize);
  f.size = stored.sizeMB;
  f.time = isoTime(stored.ft);

  // Track and genre are read before the clean-up, which may write a
  // stand-in over the comment's track byte.
  const Mp3Info& raw = stored.id3Data;
  if (hasTag(raw)) {
    const int genre = static_cast<unsigned char>(raw.mp3Genre);
    if (genre != kNoGenreByte) f.genre = genre;
    if (raw.mp3Comment[28] == '\0' && raw.mp3Comment[29] != '\0') {
      f.track = static_cast<unsigned char>(raw.mp3Comment[29]);
    }
  }
  MusicRecord clean = stored;
  cleanRecord(&clean);
  const Mp3Info& tag = clean.id3Data;
  f.title = tagText(raw.mp3Title, tag.mp3Title, sizeof tag.mp3Title);
  f.artist = tagText(raw.mp3Artist, tag.mp3Artist, sizeof tag.mp3Artist);
  f.album = tagText(raw.mp3Album, tag.mp3Album, sizeof tag.mp3Album);
  f.comment = tagText(raw.mp3Comment, tag.mp3Comment, sizeof tag.mp3Comment);
  // The detail screen prints all four year bytes; a shorter year is padded
  // with zero bytes, which a listing leaves out.
  f.year = textOf(tag.mp3Year, sizeof tag.mp3Year);
  if (!hasDigit(f.year)) f.year.clear();

  const uint8_t one = stored.myFrame.byteOne, two = stored.myFrame.byteTwo;
  f.version = versionText(one);
  f.layer = layerText(one);
  f.crc = crcFollows(one);
  f.bitRate = bitRateOf(two, versionCode(one), layerCode(one));
  f.sampleRate = sampleRateOf(two, versionCode(one));
  f.padding = paddingBit(two) ? 1 : 0;
  f.seconds = songSeconds(stored.sizeMB, f.bitRate);
}

void setPlayTime(const PlayTime& time, SongFields* fields) {
  SongTiming timing;
  // Even 2 GiB at the lowest rate stays far inside 32 bits.
  timing.seconds = static_cast<int32_t>(time.seconds);
  timing.vbr = time.vbr;
  if (time.vbr) timing.averageKbit = averageKbit(time);
  setTiming(timing, fields);
}

void describeSong(const MusicRecord& stored, int32_t number,
                  const DirList& dirs, SongFields* fields) {
  describeRecord(stored, number, fields);
  SongFields& f = *fields;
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
  // As the detail screen: from the song's file when it can be read (which
  // also tells a varying rate and its average), else the record's estimate.
  char fullPath[kFullPathSize];
  if (buildSongPath(dirs, stored, fullPath)) {
    f.dosPath = fullPath;
    setTiming(songTiming(fullPath, stored.sizeMB, f.bitRate), fields);
  }
}
