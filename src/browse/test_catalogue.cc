/*
 * Builds catalogues in memory, serves them to the browser and checks the list it draws. songRecord
 * makes a song's texts from its number and shownPage builds them again to compare, so the two must
 * change together. The open, read and seek counters only go up here, failed opens and seeks
 * included.
 */
#include "browse/test_catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

MusicRecord songRecord(int n) {
  MusicRecord r;
  // Zeroed first, so the fields not set below have a fixed value and the record encodes the same
  // each time.
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.fileName, sizeof r.fileName, "SONG%d.MP3", n);
  std::memcpy(r.id3Data.tagID, "TAG", 3);
  std::snprintf(r.id3Data.mp3Title, 30, "Title %d", n);
  std::snprintf(r.id3Data.mp3Artist, 30, "Artist %d", n);
  std::snprintf(r.id3Data.mp3Album, 30, "Album");
  std::snprintf(r.id3Data.mp3Comment, 30, "Comment");
  std::memcpy(r.id3Data.mp3Year, "1999", 4);
  r.sizeMB = 4000000;
  r.myFrame.byteOne = 0xFB;
  r.myFrame.byteTwo = 0x90;
  r.myFrame.byteThree = 0x44;
  // DOS packing: hours, minutes, then seconds halved, so this is 13:05:04; the date's years count
  // from 1980.
  r.ft.time = 13 << 11 | 5 << 5 | 2;
  r.ft.date = 21 << 9 | 7 << 5 | 4;
  return r;
}

std::vector<uint8_t> catalogueBytes(const std::string& baseDir,
                                    const std::vector<std::string>& subs,
                                    const std::vector<MusicRecord>& records) {
  // Room for the count, stored low byte first. It is not held to 100 here, so a header that the
  // reader refuses can be built too.
  std::vector<uint8_t> bytes(2);
  putLe16(bytes.data(), static_cast<uint16_t>(subs.size()));
  auto addString = [&bytes](const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  };
  addString(baseDir);
  for (const std::string& s : subs) addString(s);
  for (const MusicRecord& r : records) {
    uint8_t b[kRecordSize];
    encodeRecord(r, b);
    bytes.insert(bytes.end(), b, b + kRecordSize);
  }
  return bytes;
}

std::vector<uint8_t> songCatalogue(int numSongs) {
  std::vector<MusicRecord> records;
  for (int n = 1; n <= numSongs; ++n) records.push_back(songRecord(n));
  return catalogueBytes("D:\\MUSIC", {"ROCK", "JAZZ"}, records);
}

size_t BytesFile::read(void* buf, size_t size) {
  ++reads;
  largestRead = std::max(largestRead, size);
  const std::vector<uint8_t>& b = *bytes_;
  // A seek may leave pos_ beyond the end; the comparison then gives 0 bytes and keeps the
  // subtraction from wrapping.
  size_t n = pos_ < b.size() ? std::min(size, b.size() - pos_) : 0;
  std::memcpy(buf, b.data() + pos_, n);
  pos_ += n;
  return n;
}

int BytesFile::getc() { return pos_ < bytes_->size() ? (*bytes_)[pos_++] : -1; }

bool BytesFile::seek(int32_t offset, Whence whence) {
  ++seeks;
  int64_t base = whence == Whence::kSet ? 0
                 : whence == Whence::kCur
                     ? static_cast<int64_t>(pos_)
                     : static_cast<int64_t>(bytes_->size());
  // A target before the start is refused and pos_ stays; one beyond the end is accepted.
  if (base + offset < 0) return false;
  pos_ = static_cast<size_t>(base + offset);
  return true;
}

bool BytesFile::close() {
  bool wasOpen = !closed_;
  closed_ = true;
  return wasOpen;
}

std::unique_ptr<File> BytesDisk::open(const char* path, OpenMode mode) {
  ++opens;
  auto it = files.find(path);
  if (mode != OpenMode::kRead || it == files.end()) return nullptr;
  // The file points at the map's own vector, so the entry must stay in the map until the file is
  // gone.
  return std::make_unique<BytesFile>(&it->second);
}

int LaunchRecorder::spawnWait(const char* program, const LaunchArg* args,
                              int numArgs) {
  Call call;
  call.program = program;
  for (int k = 0; k < numArgs; ++k) {
    call.args.push_back(args[k].text);
    call.isPath.push_back(args[k].isPath);
  }
  calls.push_back(call);
  return status;
}

std::string shownPage(const std::string& screen) {
  std::istringstream in(screen);
  std::string line;
  int first = 0, last = 0;
  while (std::getline(in, line)) {
    int n = 0;
    if (std::sscanf(line.c_str(), "%d.", &n) != 1) continue;
    char want[128];
    std::snprintf(want, sizeof want, "%4d. %-29s %s ", n,
                  ("Artist " + std::to_string(n)).c_str(),
                  ("Title " + std::to_string(n)).c_str());
    // Numbers must follow on without a gap; last is 0 until the first row, since songs count from
    // 1.
    if (line != want || (last != 0 && n != last + 1))
      return "bad line: " + line;
    if (first == 0) first = n;
    last = n;
  }
  if (screen.find("\n\n    <<[s] <-[p] [m] [d] [h] [n]-> [l]>>\n  ") ==
      std::string::npos) {
    return "no footer";
  }
  // Only a screen with its footer gets here, so "" means a page without rows, not a missing list.
  if (first == 0) return "";
  return std::to_string(first) + "-" + std::to_string(last);
}
