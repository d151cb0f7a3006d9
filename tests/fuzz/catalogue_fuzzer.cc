// A catalogue file -> the header reader, page loading with its clean-up, and
// the list and detail screens, checked against a plain model of the file:
//   - every header name cut to its buffer and terminated, the record count
//     consistent with the file's size;
//   - every page loads to the right position with terminated, cleaned texts;
//   - a fixed tour of the browser (the detail screen stepped through every
//     song and back, playing each, then the paging keys on the list) shows
//     the songs in order and hands the player exactly each record's path;
//   - random keys end, at the end of the input at the latest;
//   - the catalogue is only ever read.
//
// Input layout: byte 0 gives the number k (0-63) of random key bytes that
// follow; the rest is the catalogue file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browse/display_details.h"
#include "browse/load_ten.h"
#include "browse/view_data.h"
#include "catalogue/catalogue_file.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/launch_recorder.h"
#include "platform/testing/memory_disk.h"
#include "screen/banner.h"

namespace {

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// The header as the file lays it out, names cut to the readers' buffers.
struct ModelHeader {
  bool ok = false;  // count 100 or less
  int16_t count = 0;
  std::vector<std::string> dirs;  // [0] base, [k] k-th subdirectory
  // Names the browser will not use for a path: when the names do not fill
  // the header exactly, some were cut, and any that fills its buffer may be.
  std::vector<bool> doubtful;
  size_t first = 0;
  int numEntries = 0;
};

// One header name as the reader takes it: white space passed over, then the
// bytes up to a 0x00, white space or the end; the byte that ended it is
// consumed. Returns the position after it.
size_t modelName(const std::string& bytes, size_t pos, std::string* name) {
  while (pos < bytes.size() && isSpace(static_cast<unsigned char>(bytes[pos])))
    ++pos;
  name->clear();
  while (pos < bytes.size() && bytes[pos] != '\0' &&
         !isSpace(static_cast<unsigned char>(bytes[pos]))) {
    *name += bytes[pos++];
  }
  return pos < bytes.size() ? pos + 1 : pos;
}

ModelHeader modelHeader(const std::string& bytes) {
  ModelHeader m;
  if (bytes.size() >= 2) {
    m.count = static_cast<int16_t>(static_cast<uint8_t>(bytes[0]) |
                                   static_cast<uint8_t>(bytes[1]) << 8);
  } else if (bytes.size() == 1) {
    m.count = static_cast<uint8_t>(bytes[0]);
  }
  m.ok = m.count <= kMaxSubs;
  if (!m.ok) return m;
  size_t pos = bytes.size() < 2 ? bytes.size() : 2;
  for (int k = 0; k <= (m.count < 0 ? 0 : m.count); ++k) {
    std::string name;
    pos = modelName(bytes, pos, &name);
    size_t room = (k == 0 ? kBaseDirSize : kSubNameSize) - 1;
    m.dirs.push_back(name.substr(0, room));
  }
  m.first = pos;
  size_t stored = 2;
  for (const std::string& d : m.dirs) stored += d.size() + 1;
  for (size_t k = 0; k < m.dirs.size(); ++k) {
    size_t room = (k == 0 ? kBaseDirSize : kSubNameSize) - 1;
    m.doubtful.push_back(stored != m.first && m.dirs[k].size() == room);
  }
  size_t records = (bytes.size() - pos) / kRecordSize;
  m.numEntries =
      static_cast<int>(records > kMaxRecords ? kMaxRecords : records);
  return m;
}

void checkName(const char* got, size_t size, const std::string& want) {
  if (strnlen(got, size) == size) abort();  // not terminated in its buffer
  if (want != got) abort();
}

void checkHeader(const std::string& bytes, const ModelHeader& m) {
  MemoryFile file(bytes);
  auto header = std::make_unique<CatalogueHeader>();
  bool ok = readCatalogueHeader(&file, header.get());
  if (header->numSubs != m.count || ok != m.ok) abort();
  if (!ok) return;
  if (header->end != static_cast<int32_t>(bytes.size())) abort();
  checkName(header->baseDir, kBaseDirSize, m.dirs[0]);
  for (int k = 1; k <= m.count; ++k) {
    checkName(header->subs[k - 1], kSubNameSize, m.dirs[k]);
  }
  if (header->first != static_cast<int32_t>(m.first)) abort();
  if (file.tell() != header->first) abort();
  if (header->numEntries != m.numEntries) abort();
}

bool plainStart(const char* text) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  return c >= 0x30 && c <= 0x7A;
}

// What a tag's text may look like once cleaned: something to show, not
// begun by a control byte.
bool shownTagText(const char* text) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c < 0x20 || c == 0x7F) return false;
  return std::strspn(text, " ") < std::strlen(text);
}

void checkCleaned(const MusicRecord& r) {
  const Mp3Info& t = r.id3Data;
  const char* texts[] = {t.mp3Title, t.mp3Artist, t.mp3Album, t.mp3Comment};
  const size_t widths[] = {29, 29, 29, 28};
  for (int f = 0; f < 4; ++f) {
    if (strnlen(texts[f], widths[f] + 1) > widths[f]) abort();
    const bool isTag = std::memcmp(t.tagID, "TAG", 3) == 0;
    if (isTag ? !shownTagText(texts[f]) : !plainStart(texts[f])) abort();
    if (std::strncmp(texts[f], "UUUU", 4) == 0) abort();
  }
  MusicRecord again = r;
  cleanRecord(&again);
  if (std::memcmp(&again.id3Data, &r.id3Data, sizeof r.id3Data) != 0) abort();
}

// Loads every page and checks what loadTen leaves: the position just past
// the page, the records as the file holds them, the texts cleaned.
void checkPages(const std::string& bytes, const ModelHeader& m) {
  MemoryFile file(bytes);
  auto page = std::make_unique<MusicRecord[]>(kPageRecords);
  for (int first = 0; first < m.numEntries; first += kPageRecords) {
    int limit = m.numEntries - first < kPageRecords ? m.numEntries - first
                                                    : kPageRecords;
    int32_t at = static_cast<int32_t>(m.first + kRecordSize * first);
    if (!file.seek(at, Whence::kSet)) abort();
    loadTen(static_cast<int16_t>(limit), &file, page.get());
    if (file.tell() != at + static_cast<int32_t>(kRecordSize * limit)) abort();
    for (int k = 0; k < limit; ++k) {
      MusicRecord raw;
      decodeRecord(
          reinterpret_cast<const uint8_t*>(bytes.data()) + at + kRecordSize * k,
          &raw);
      const MusicRecord& got = page[k];
      if (std::memcmp(got.fileName, raw.fileName, kFileNameSize) != 0 ||
          got.subDir != raw.subDir || got.sizeMB != raw.sizeMB ||
          got.myFrame.byteOne != raw.myFrame.byteOne ||
          got.myFrame.byteTwo != raw.myFrame.byteTwo) {
        abort();
      }
      checkCleaned(got);
    }
  }
}

struct Launch {
  std::string path;
  bool enqueue;
};

// The recorded launches, each checked to be a well-formed hand-off to the
// player: its path as argument 0, "/add" to enqueue, and one path argument
// that fits the path buffer.
std::vector<Launch> launchesOf(const LaunchRecorder& launcher) {
  std::vector<Launch> launches;
  for (const LaunchRecorder::Call& call : launcher.calls) {
    const size_t numArgs = call.args.size();
    if (call.program != kPlayerPath) abort();
    if (numArgs < 2 || numArgs > 3) abort();
    if (call.args[0] != kPlayerPath) abort();
    bool enqueue = numArgs == 3;
    if (enqueue && call.args[1] != "/add") abort();
    if (!call.isPath[numArgs - 1] ||
        call.args[numArgs - 1].size() + 1 > kFullPathSize)
      abort();
    launches.push_back({call.args[numArgs - 1], enqueue});
  }
  return launches;
}

// The path the player gets for record k (from 0), or "" when there is none.
std::string expectedPath(const std::string& bytes, const ModelHeader& m,
                         int k) {
  const char* rec = bytes.data() + m.first + kRecordSize * k;
  int16_t subDir =
      static_cast<int16_t>(static_cast<uint8_t>(rec[kSubDirOffset]) |
                           static_cast<uint8_t>(rec[kSubDirOffset + 1]) << 8);
  if (subDir < 0 || subDir >= static_cast<int>(m.dirs.size())) return "";
  if (m.doubtful[0] || m.doubtful[subDir]) return "";
  std::string path = m.dirs[0] + "\\";
  if (subDir != 0) path += m.dirs[subDir] + "\\";
  path.append(rec, strnlen(rec, kFileNameSize));
  return path.size() < kFullPathSize ? path : "";
}

std::string bannerText() {
  FakeConsole con;
  ScopedConsole scoped(&con);
  printHeader();
  return con.screens().back();
}

// The number a detail screen shows in front of its song; false for any
// other screen.
bool detailNumber(const std::string& screen, const std::string& banner,
                  long* number) {
  if (screen.compare(0, banner.size(), banner) != 0) return false;
  const char* p = screen.c_str() + banner.size();
  char* end;
  *number = std::strtol(p, &end, 10);
  return end != p && std::strncmp(end, ".\t\tArtist:\t\t", 12) == 0;
}

void checkTour(const std::string& bytes, const ModelHeader& m,
               MemoryDisk* disk) {
  const int n = m.ok ? m.numEntries : 0;
  std::string tour = "d1\n";
  for (int k = 0; k < n; ++k) tour += "zn";
  tour += "chk";
  for (int k = 0; k <= n; ++k) tour += "pz";
  tour += "x";
  const int pages = n / kPageRecords + 1;
  tour += std::string(pages + 1, 'n') + "l" + std::string(pages + 1, 'p');
  tour +=
      "sxhkN"
      "d0\nx"
      "d-3\nx"
      "d29\nx"
      "m";

  FakeConsole con(tour);
  LaunchRecorder launcher;
  {
    ScopedConsole scopedConsole(&con);
    ScopedLauncher scopedLauncher(&launcher);
    viewData("temp.qvx");
  }
  if (disk->file("temp.qvx") != bytes) abort();
  if (!m.ok) {
    // A count above 100: back at once, with nothing read and nothing drawn
    // but the banner.
    if (con.screens().size() != 2 || !launcher.calls.empty()) abort();
    return;
  }
  if (!con.pending().empty()) abort();

  std::vector<long> want;
  std::vector<Launch> wantLaunches;
  if (n > 0) {
    long cur = 1;
    want.push_back(cur);
    for (int k = 0; k < n; ++k) {
      std::string path = expectedPath(bytes, m, static_cast<int>(cur - 1));
      if (!path.empty()) wantLaunches.push_back({path, false});
      want.push_back(cur);  // after "z"
      if (cur < n) ++cur;
      want.push_back(cur);  // after "n"
    }
    std::string path = expectedPath(bytes, m, n - 1);
    if (!path.empty()) wantLaunches.push_back({path, true});
    want.push_back(cur);  // after "c"
    want.push_back(cur);  // after the help screen
    for (int k = 0; k <= n; ++k) {
      if (cur > 1) --cur;
      want.push_back(cur);  // after "p"
      path = expectedPath(bytes, m, static_cast<int>(cur - 1));
      if (!path.empty()) wantLaunches.push_back({path, false});
      want.push_back(cur);  // after "z"
    }
    // Back on the first page: a typed number picks a slot there, and the
    // screen shows that song's own number.
    const long onFirstPage = n < kPageRecords ? n : kPageRecords;
    want.push_back(1);                                  // "d0"
    want.push_back(1);                                  // "d-3"
    want.push_back(onFirstPage < 9 ? onFirstPage : 9);  // "d29"
  }
  static const std::string banner = bannerText();
  std::vector<long> got;
  for (const std::string& screen : con.screens()) {
    long number;
    if (detailNumber(screen, banner, &number)) got.push_back(number);
  }
  if (got != want) abort();
  const std::vector<Launch> launches = launchesOf(launcher);
  if (launches.size() != wantLaunches.size()) abort();
  for (size_t i = 0; i < wantLaunches.size(); ++i) {
    if (launches[i].path != wantLaunches[i].path ||
        launches[i].enqueue != wantLaunches[i].enqueue) {
      abort();
    }
  }
}

// Random keys must end the browser by "m" or at the end of the input.
void checkRandomKeys(const std::string& keys, const std::string& bytes,
                     MemoryDisk* disk) {
  FakeConsole con(keys);
  con.dropOutput();
  LaunchRecorder launcher;
  ScopedConsole scopedConsole(&con);
  ScopedLauncher scopedLauncher(&launcher);
  viewData("temp.qvx");
  launchesOf(launcher);
  if (disk->file("temp.qvx") != bytes) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t numKeys = data[0] % 64;
  if (1 + numKeys > size) return 0;
  std::string keys(reinterpret_cast<const char*>(data) + 1, numKeys);
  std::string bytes(reinterpret_cast<const char*>(data) + 1 + numKeys,
                    size - 1 - numKeys);

  ModelHeader m = modelHeader(bytes);
  checkHeader(bytes, m);
  if (m.ok) checkPages(bytes, m);

  MemoryDisk disk;
  disk.file("TEMP.QVX") = bytes;
  ScopedDisk scopedDisk(&disk);
  checkTour(bytes, m, &disk);
  checkRandomKeys(keys, bytes, &disk);
  return 0;
}
