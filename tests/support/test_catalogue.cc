/*
 * Builds catalogues from numbered songs whose texts follow from the number, so a list screen can
 * be checked with no stored copy of it. songCatalogue collects songRecord's records and
 * catalogueBytes lays them out; shownPage rebuilds the texts from the number on each line, so its
 * formats must change together with songRecord's. writeSongFile turns a record into a host file,
 * then updates the record from what the disk reports.
 */
#include "support/test_catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "platform/dos/dos_time.h"

MusicRecord songRecord(int n) {
  MusicRecord r;
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.fileName, sizeof r.fileName, "SONG%d.MP3", n);
  std::memcpy(r.id3Data.tagID, "TAG", 3);
  std::snprintf(r.id3Data.mp3Title, 30, "Title %d", n);
  std::snprintf(r.id3Data.mp3Artist, 30, "Artist %d", n);
  std::snprintf(r.id3Data.mp3Album, 30, "Album");
  std::snprintf(r.id3Data.mp3Comment, 30, "Comment");
  std::memcpy(r.id3Data.mp3Year, "1999", 4);
  // A size in bytes, whatever the field's name says: writeSongFile stores st_size here.
  r.sizeMB = 4000000;
  r.myFrame.byteOne = 0xFB;
  r.myFrame.byteTwo = 0x90;
  r.myFrame.byteThree = 0x44;
  // DOS packing: hours, minutes, then seconds in units of two, so this is 13:05:04. The date
  // counts years from 1980, so 21, 7, 4 is 4 July 2001.
  r.ft.time = 13 << 11 | 5 << 5 | 2;
  r.ft.date = 21 << 9 | 7 << 5 | 4;
  return r;
}

std::string catalogueBytes(const std::string& baseDir,
                           const std::vector<std::string>& subs,
                           const std::vector<MusicRecord>& records) {
  uint8_t count[2];
  putLe16(count, static_cast<uint16_t>(subs.size()));
  std::string bytes(reinterpret_cast<const char*>(count), 2);
  auto addString = [&bytes](const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  };
  addString(baseDir);
  for (const std::string& s : subs) addString(s);
  for (const MusicRecord& r : records) {
    uint8_t b[kRecordSize];
    encodeRecord(r, b);
    bytes.append(reinterpret_cast<const char*>(b), kRecordSize);
  }
  return bytes;
}

std::string songCatalogue(int numSongs) {
  std::vector<MusicRecord> records;
  for (int n = 1; n <= numSongs; ++n) records.push_back(songRecord(n));
  return catalogueBytes("D:\\MUSIC", {"ROCK", "JAZZ"}, records);
}

std::string shownPage(const std::string& screen) {
  std::istringstream in(screen);
  std::string line;
  int first = 0, last = 0;
  while (std::getline(in, line)) {
    int n = 0;
    // sscanf returns 1 once the number is read, with or without the dot, so a line that begins
    // with a number must match in full.
    if (std::sscanf(line.c_str(), "%d.", &n) != 1) continue;
    char want[128];
    std::snprintf(want, sizeof want, "%4d. %-29s %s ", n,
                  ("Artist " + std::to_string(n)).c_str(),
                  ("Title " + std::to_string(n)).c_str());
    // last is 0 until a line has matched, so a page may start at any song but must then count up
    // by one: 21, 22, 24 fails at 24.
    if (line != want || (last != 0 && n != last + 1))
      return "bad line: " + line;
    if (first == 0) first = n;
    last = n;
  }
  // Tested before the empty case, so a list with no songs must show the key bar too.
  if (screen.find("\n\n    <<[s] <-[p] [m] [d] [h] [n]-> [l]>>\n  ") ==
      std::string::npos) {
    return "no footer";
  }
  if (first == 0) return "";
  return std::to_string(first) + "-" + std::to_string(last);
}

void writeSongFile(const std::string& hostPath, MusicRecord* record) {
  const FrameData& frame = record->myFrame;
  std::string bytes = {'\xFF', static_cast<char>(frame.byteOne),
                       static_cast<char>(frame.byteTwo),
                       static_cast<char>(frame.byteThree)};
  bytes += std::string(100, '\0');
  bytes.append(reinterpret_cast<const char*>(&record->id3Data), kId3Size);
  if (std::FILE* f = std::fopen(hostPath.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  record->myFrame.offset = 1;  // a sync at the very start
  struct stat st;
  // Asked after fclose, when the buffered bytes have been written out and count in the size. If
  // stat fails, the record keeps its old size and time, though its offset is already set.
  if (stat(hostPath.c_str(), &st) != 0) return;
  record->sizeMB = static_cast<int32_t>(st.st_size);
  const time_t mtime = st.st_mtime;
  // The test runs on one thread: localtime's static result is safe here,
  // and it is there on every system.
  const std::tm* local = std::localtime(&mtime);
  if (local == nullptr) return;
  packDosTime(*local, &record->ft.time, &record->ft.date);
}
