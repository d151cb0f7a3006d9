// Makes the benchmark corpora: MP3 files written frame by frame (far faster
// than encoding, and every MPEG version and layer on demand) and catalogues.
// Everything is drawn from one seeded generator, so a seed gives the same
// bytes every time.
//
//   mkcorpus small DIR COUNT SUBDIRS SEED [TAGS]
//                                           COUNT small files; SUBDIRS > 0
//                                           spreads them over D01..Dnn,
//                                           0 puts them all in DIR; TAGS is
//                                           mixed (the default), none, or
//                                           v2 (ID3v2 only, 100 KB picture)
//   mkcorpus large DIR COUNT SEED           COUNT files of 3 to 8 MB; two in
//                                           five begin with an ID3v2 tag
//                                           holding a 300 KB picture
//   mkcorpus catalogue FILE RECORDS         a catalogue of RECORDS songs
//
// Small files: 2 to 10 KB of frames, cycling through MPEG 1, 2 and 2.5 and
// layers I, II and III, with bit-rate and sampling-rate indices, padding and
// protection drawn at random; 85 in 100 end in an ID3v1 tag, 1 in 10 begin
// with a short ID3v2 tag (or, as TAGS says, none has a tag, or every one
// begins with an ID3v2 tag holding a picture and none has an ID3v1 tag). The
// audio bytes never hold 0xFF, and neither does the picture, so the first sync
// the search meets is the first frame's.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "support/test_catalogue.h"

namespace {

// xorshift64*: small, fast and the same everywhere.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
  }
  int below(int n) { return static_cast<int>(next() % n); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
};

// Bytes without 0xFF.
void fillNoSync(Rng& rng, uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v = rng.next();
    for (int k = 0; k < 8; ++k) {
      uint8_t b = static_cast<uint8_t>(v >> (8 * k));
      p[i + k] = b == 0xFF ? 0xFE : b;
    }
  }
  for (; i < n; ++i) p[i] = static_cast<uint8_t>(rng.below(255));
}

// kbit/s by [row][index]; rows: V1 L1, V1 L2, V1 L3, V2 L1, V2 L2/L3.
const int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
// Hz by [version code][index]; version codes 0 = 2.5, 2 = 2, 3 = 1.
const int kSampleRates[4][3] = {{11025, 12000, 8000},
                                {0, 0, 0},
                                {22050, 24000, 16000},
                                {44100, 48000, 32000}};

struct Frame {
  int version;  // 3 = MPEG 1, 2 = MPEG 2, 0 = MPEG 2.5
  int layer;    // 1, 2, 3
  int rateIndex, srIndex, padding, protection;
  uint8_t header[4];
  size_t length;
};

void makeFrame(Frame* f) {
  int layerBits = 4 - f->layer;  // 3 = I, 2 = II, 1 = III
  f->header[0] = 0xFF;
  f->header[1] = static_cast<uint8_t>(0xE0 | (f->version << 3) |
                                      (layerBits << 1) | (f->protection ^ 1));
  f->header[2] = static_cast<uint8_t>((f->rateIndex << 4) | (f->srIndex << 2) |
                                      (f->padding << 1));
  f->header[3] = 0x44;  // joint stereo, mode extension 0, copyright, original
  int row = f->version == 3 ? f->layer - 1 : (f->layer == 1 ? 3 : 4);
  long bitRate = kBitRates[row][f->rateIndex] * 1000L;
  long sampleRate = kSampleRates[f->version][f->srIndex];
  if (f->layer == 1)
    f->length = (12 * bitRate / sampleRate + f->padding) * 4;
  else if (f->layer == 3 && f->version != 3)
    f->length = 72 * bitRate / sampleRate + f->padding;
  else
    f->length = 144 * bitRate / sampleRate + f->padding;
}

// Appends frames of `proto`'s kind until the audio holds `bytes`.
void appendFrames(Rng& rng, Frame proto, size_t bytes,
                  std::vector<uint8_t>* out) {
  size_t end = out->size() + bytes;
  while (out->size() < end) {
    Frame f = proto;
    f.padding = rng.below(2);
    makeFrame(&f);
    size_t at = out->size();
    out->resize(at + f.length);
    std::memcpy(out->data() + at, f.header, 4);
    fillNoSync(rng, out->data() + at + 4, f.length - 4);
  }
}

// An ID3v2.3 tag: title and artist frames and, when `pictureBytes` is not 0,
// an APIC frame of that many bytes.
void appendId3v2(Rng& rng, int n, size_t pictureBytes,
                 std::vector<uint8_t>* out) {
  std::vector<uint8_t> frames;
  auto textFrame = [&](const char* id, const std::string& text) {
    uint32_t size = static_cast<uint32_t>(text.size() + 1);
    const uint8_t head[10] = {uint8_t(id[0]),
                              uint8_t(id[1]),
                              uint8_t(id[2]),
                              uint8_t(id[3]),
                              uint8_t(size >> 24),
                              uint8_t(size >> 16),
                              uint8_t(size >> 8),
                              uint8_t(size),
                              0,
                              0};
    frames.insert(frames.end(), head, head + 10);
    frames.push_back(0);  // ISO-8859-1
    frames.insert(frames.end(), text.begin(), text.end());
  };
  textFrame("TIT2", "Title " + std::to_string(n));
  textFrame("TPE1", "Artist " + std::to_string(n % 97));
  if (pictureBytes) {
    static const char kMime[] = "image/jpeg";
    uint32_t size = static_cast<uint32_t>(1 + sizeof kMime + 2 + pictureBytes);
    const uint8_t head[10] = {'A',
                              'P',
                              'I',
                              'C',
                              uint8_t(size >> 24),
                              uint8_t(size >> 16),
                              uint8_t(size >> 8),
                              uint8_t(size),
                              0,
                              0};
    frames.insert(frames.end(), head, head + 10);
    frames.push_back(0);
    frames.insert(frames.end(), kMime, kMime + sizeof kMime);
    frames.push_back(3);  // front cover
    frames.push_back(0);  // empty description
    size_t at = frames.size();
    frames.resize(at + pictureBytes);
    fillNoSync(rng, frames.data() + at, pictureBytes);
  }
  frames.resize(frames.size() + 512, 0);  // padding, as taggers leave it
  uint32_t size = static_cast<uint32_t>(frames.size());
  const uint8_t head[10] = {'I',
                            'D',
                            '3',
                            3,
                            0,
                            0,
                            uint8_t((size >> 21) & 0x7F),
                            uint8_t((size >> 14) & 0x7F),
                            uint8_t((size >> 7) & 0x7F),
                            uint8_t(size & 0x7F)};
  out->insert(out->end(), head, head + 10);
  out->insert(out->end(), frames.begin(), frames.end());
}

void appendId3v1(int n, std::vector<uint8_t>* out) {
  uint8_t tag[128] = {'T', 'A', 'G'};
  std::snprintf(reinterpret_cast<char*>(tag + 3), 30, "Title %d", n);
  std::snprintf(reinterpret_cast<char*>(tag + 33), 30, "Artist %d", n % 97);
  std::snprintf(reinterpret_cast<char*>(tag + 63), 30, "Album %d", n % 13);
  std::memcpy(tag + 93, "2001", 4);
  std::snprintf(reinterpret_cast<char*>(tag + 97), 30, "bench");
  tag[127] = static_cast<uint8_t>(n % 80);
  out->insert(out->end(), tag, tag + 128);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

enum class Tags { kMixed, kNone, kV2 };

int makeSmall(const std::string& dir, int count, int subdirs, uint64_t seed,
              Tags tags) {
  Rng rng(seed);
  mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> bytes;
  static const int kVersions[3] = {3, 2, 0};
  for (int i = 0; i < count; ++i) {
    std::string where = dir;
    if (subdirs > 0) {
      char sub[16];
      std::snprintf(sub, sizeof sub, "/D%02d", i % subdirs + 1);
      where += sub;
      if (i < subdirs) mkdir(where.c_str(), 0755);
    }
    char name[24];
    std::snprintf(name, sizeof name, "/S%05d.MP3", i);
    bytes.clear();
    // Drawn whatever the tags, so the mixed corpus keeps its bytes.
    const bool shortV2 = rng.below(10) == 0;
    if (tags == Tags::kV2) {
      appendId3v2(rng, i, 100 * 1024, &bytes);
    } else if (tags == Tags::kMixed && shortV2) {
      appendId3v2(rng, i, 0, &bytes);
    }
    Frame proto{};
    proto.version = kVersions[i % 3];
    proto.layer = i / 3 % 3 + 1;
    proto.rateIndex = rng.between(1, 14);
    proto.srIndex = rng.below(3);
    proto.protection = rng.below(2);
    appendFrames(rng, proto, rng.between(2000, 10000), &bytes);
    if (rng.below(100) < 85 && tags == Tags::kMixed) appendId3v1(i, &bytes);
    if (!writeFile(where + name, bytes)) return 1;
  }
  return 0;
}

int makeLarge(const std::string& dir, int count, uint64_t seed) {
  Rng rng(seed);
  mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    bytes.clear();
    if (i % 5 < 2) appendId3v2(rng, i, 300 * 1024, &bytes);
    Frame proto{};
    proto.version = 3;
    proto.layer = 3;
    proto.rateIndex = rng.between(9, 14);  // 128 to 320 kbit/s
    proto.srIndex = 0;
    proto.protection = 0;
    appendFrames(rng, proto, rng.between(3, 8) * 1000000 - bytes.size(),
                 &bytes);
    if (i % 10 != 9) appendId3v1(i, &bytes);
    char name[24];
    std::snprintf(name, sizeof name, "/L%04d.MP3", i);
    if (!writeFile(dir + name, bytes)) return 1;
  }
  return 0;
}

// As the build run writes one: the header names two subdirectories.
int makeCatalogue(const std::string& path, int records) {
  std::vector<MusicRecord> songs;
  songs.reserve(records);
  for (int n = 1; n <= records; ++n) songs.push_back(songRecord(n));
  const std::string bytes =
      catalogueBytes("C:\\MUSIC", {"ROCK", "JAZZ"}, songs);
  return writeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end())) ? 0
                                                                           : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  const std::string tags = argc > 6 ? argv[6] : "mixed";
  if (what == "small" && (argc == 6 || argc == 7) &&
      (tags == "mixed" || tags == "none" || tags == "v2")) {
    return makeSmall(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                     std::strtoull(argv[5], nullptr, 10),
                     tags == "none" ? Tags::kNone
                     : tags == "v2" ? Tags::kV2
                                    : Tags::kMixed);
  }
  if (what == "large" && argc == 5)
    return makeLarge(argv[2], std::atoi(argv[3]),
                     std::strtoull(argv[4], nullptr, 10));
  if (what == "catalogue" && argc == 4)
    return makeCatalogue(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr,
               "usage: mkcorpus small DIR COUNT SUBDIRS SEED [mixed|none|v2]\n"
               "       mkcorpus large DIR COUNT SEED\n"
               "       mkcorpus catalogue FILE RECORDS\n");
  return 2;
}
