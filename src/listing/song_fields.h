// One song as the listings give it: the values the detail screen shows, with
// the texts cleaned as the list screen cleans them and in UTF-8, each on one
// line. A stand-in the screens show for a missing text ("Unknown album",
// "No comment") is no text of the song's: here it is empty.
#ifndef QUAVRIX_LISTING_SONG_FIELDS_H_
#define QUAVRIX_LISTING_SONG_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/dir_list.h"
#include "catalogue/record.h"
#include "mpeg/play_time.h"

struct SongFields {
  int32_t number = 0;           // from 1, in catalogue order
  std::string directory;        // the DOS directory: base, or base\sub
  bool knownDirectory = false;  // false when the header lacks it
  std::string file;             // the DOS file name
  // The host path; empty when not found. Listings show its bytes that are
  // no UTF-8 as U+FFFD, and TSV its control bytes as '?'.
  std::string path;
  int32_t size = 0;  // bytes
  std::string time;  // ISO 8601; empty when not a real time
  // Each empty when the song has none; a year only when it holds a digit.
  std::string title, artist, album, year, comment;
  int track = -1;            // the ID3v1.1 track, or -1
  int genre = -1;            // the ID3v1 genre byte; -1 without a tag, or 255
  const char* version = "";  // as the detail screen: "1.0" ... "Invalid"
  const char* layer = "";    // "I", "II", "III", "Invalid"
  int bitRate = 0;           // kbit/s, or kFreeRate / kBadRate
  bool vbr = false;          // a varying rate: bitRate is the average
  int sampleRate = 0;        // Hz; 0 where the screen shows "ERROR"
  bool crc = false;          // a CRC follows the frame header
  int padding = 0;
  int32_t seconds = 0;  // the playing time, from the file when it is there
  std::string dosPath;  // the song's DOS path; empty when it cannot be built
};

// Fills *fields from the record as stored in the file (not yet cleaned).
// Reads the song's file, through the installed Disk, for its playing time.
// The host path is left to the caller (see catalogue/song_file.h).
void describeSong(const MusicRecord& stored, int32_t number,
                  const DirList& dirs, SongFields* fields);

// The fields the record alone gives, without asking the Disk: no directory,
// no paths, and the playing time the record's estimate.
void describeRecord(const MusicRecord& stored, int32_t number,
                    SongFields* fields);
// The playing time as read from the song's file, and the average of a
// varying rate.
void setPlayTime(const PlayTime& time, SongFields* fields);

// File bytes as listing text: bytes 0x80-0xFF read as the terminal filter
// reads them (ISO-8859-1, CP1252 in 0x80-0x9F) and written in UTF-8,
// control bytes as U+FFFD, tab and line end as a blank. Always valid UTF-8.
std::string listingText(const char* bytes, size_t size);

// The DOS time and date words as "YYYY-MM-DDTHH:MM:SS", or "" when they
// hold no real date and time (a month 0, a 30 February, an hour 25).
std::string isoTime(FTime ft);

#endif  // QUAVRIX_LISTING_SONG_FIELDS_H_
