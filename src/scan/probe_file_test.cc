#include "scan/probe_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "mpeg/frame_header.h"
#include "platform/platform.h"
#include "platform/testing/counting_disk.h"
#include "platform/testing/memory_disk.h"
#include "scan/tag_block.h"
#include "support/mpeg_frames.h"

namespace {

using namespace std::string_literals;

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// An ID3v2 header: version, flags and a size written as four 7-bit bytes.
std::string id3Header(int version, int flags, uint32_t size) {
  return bytes(
      {'I', 'D', '3', version, 0, flags, static_cast<int>((size >> 21) & 0x7F),
       static_cast<int>((size >> 14) & 0x7F),
       static_cast<int>((size >> 7) & 0x7F), static_cast<int>(size & 0x7F)});
}

// A tag of `size` body bytes that are full of would-be syncs: UTF-16 byte
// order marks FF FE and FF FB pairs.
std::string id3Tag(int version, int flags, uint32_t size) {
  std::string body;
  while (body.size() < size) body += bytes({0xFF, 0xFE, 0xFF, 0xFB});
  body.resize(size);
  return id3Header(version, flags, size) + body;
}

const std::string kFrame = bytes({0xFF, 0xFB, 0x90, 0x44});

struct SyncCase {
  const char* name;
  std::string file;
  uint32_t steps;
  uint8_t b1, b2, b3;
};

void checkSync(const SyncCase& c) {
  SCOPED_TRACE(c.name);
  MemoryFile file(c.file);
  FrameData frame{};
  findFrameSync(&file, static_cast<int32_t>(c.file.size()), &frame);
  EXPECT_EQ(frame.offset, c.steps);
  EXPECT_EQ(frame.byteOne, c.b1);
  EXPECT_EQ(frame.byteTwo, c.b2);
  EXPECT_EQ(frame.byteThree, c.b3);
}

TEST(FindFrameSync, SearchesByteByByteFromTheStart) {
  const SyncCase cases[] = {
      {"sync at once", kFrame, 1, 0xFB, 0x90, 0x44},
      {"FF 00 consumed", bytes({0xFF, 0x00}) + kFrame, 2, 0xFB, 0x90, 0x44},
      {"FF E0 is a sync", bytes({0xFF, 0xE0, 1, 2}), 1, 0xE0, 1, 2},
      {"FF DF is not", bytes({0xFF, 0xDF, 0xFF, 0xE0, 1, 2}), 2, 0xE0, 1, 2},
      {"FF FF is a sync", bytes({0xFF, 0xFF, 0x12, 0x34}), 1, 0xFF, 0x12, 0x34},
      {"no 0xFF at all", std::string(1000, '\x00'), 1001, 0xFF, 0xFF, 0xFF},
      {"sync in the last two bytes", bytes({0, 0, 0xFF, 0xE5}), 3, 0xE5, 0xFF,
       0xFF},
      {"FF then the end", bytes({7, 0xFF}), 2, 0xFF, 0xFF, 0xFF},
      {"empty file", "", 1, 0xFF, 0xFF, 0xFF},
      {"shorter than a tag header", bytes({'I', 'D', '3', 0xFF, 0xF0}), 4, 0xF0,
       0xFF, 0xFF},
  };
  for (const SyncCase& c : cases) checkSync(c);
}

TEST(FindFrameSync, StartsAfterLeadingId3v2Tags) {
  const SyncCase cases[] = {
      {"tag then frame", id3Tag(3, 0, 20) + kFrame, 1, 0xFB, 0x90, 0x44},
      {"tag then FF 00", id3Tag(3, 0, 20) + bytes({0xFF, 0}) + kFrame, 2, 0xFB,
       0x90, 0x44},
      {"two tags", id3Tag(3, 0, 30) + id3Tag(4, 0, 9) + kFrame, 1, 0xFB, 0x90,
       0x44},
      {"v2.4 footer",
       id3Tag(4, 0x10, 16) + bytes({'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 16}) +
           bytes({0}) + kFrame,
       2, 0xFB, 0x90, 0x44},
      {"tag ends at the end", id3Tag(3, 0, 40), 1, 0xFF, 0xFF, 0xFF},
  };
  for (const SyncCase& c : cases) checkSync(c);
}

TEST(FindFrameSync, SearchesFromByteZeroWhenTheTagIsNotValid) {
  std::string size80 = bytes({'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0x80});
  std::string version = bytes({'I', 'D', '3', 0xFF, 0, 0, 0, 0, 0, 0});
  std::string revision = bytes({'I', 'D', '3', 3, 0xFF, 0, 0, 0, 0, 0});
  const SyncCase cases[] = {
      {"size byte 0x80", size80 + kFrame, 11, 0xFB, 0x90, 0x44},
      // Runs past the end: searched from byte 0, where the body's first
      // FF FE stands at position 10.
      {"tag past the end",
       id3Header(3, 0, 0x0FFFFFFF) + id3Tag(3, 0, 4).substr(10), 11, 0xFE, 0xFF,
       0xFB},
      // FF 00 at positions 3 and 4: one step fewer than FB's position.
      {"version 0xFF", version + kFrame, 10, 0xFB, 0x90, 0x44},
      {"revision 0xFF", revision + kFrame, 10, 0xFB, 0x90, 0x44},
      {"v2.3 has no footer", id3Tag(3, 0x10, 4) + kFrame, 1, 0xFB, 0x90, 0x44},
      {"lower-case id3", "id3" + id3Tag(3, 0, 4).substr(3) + kFrame, 11, 0xFE,
       0xFF, 0xFB},
  };
  for (const SyncCase& c : cases) checkSync(c);
}

TEST(FindFrameSync, StepsOverATagWithoutReadingIt) {
  std::string file = id3Tag(3, 0, 100000) + kFrame;
  IoCounts io;
  CountingFile memory(std::make_unique<MemoryFile>(file), &io);
  FrameData frame{};
  findFrameSync(&memory, static_cast<int32_t>(file.size()), &frame);
  EXPECT_EQ(frame.byteOne, 0xFB);
  EXPECT_LE(io.getcs, 4);
}

TEST(ReadTagBlock, TakesTheLast128BytesOrTheBytesThenZeros) {
  std::string longFile;
  for (int i = 0; i < 300; ++i) longFile += static_cast<char>(i);
  struct Case {
    const char* name;
    std::string file;
    int32_t size;     // as the directory search saw it
    std::string tag;  // the expected 128 bytes
  } cases[] = {
      {"300 bytes", longFile, 300, longFile.substr(300 - 128)},
      {"exactly 128", longFile.substr(0, 128), 128, longFile.substr(0, 128)},
      {"5 bytes", "abcde", 5, "abcde" + std::string(123, '\0')},
      {"empty", "", 0, std::string(128, '\0')},
      {"shrunk since the search", longFile.substr(0, 200), 300,
       longFile.substr(200 - 128, 128)},
      {"2 GiB or more", longFile, INT32_MAX, longFile.substr(300 - 128)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.file);
    uint8_t tag[kId3Size];
    std::memset(tag, 0xAA, sizeof tag);  // as left by an earlier file
    ASSERT_TRUE(readTagBlock(&file, static_cast<int32_t>(c.file.size()), tag));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tag), kId3Size), c.tag);
  }
}

std::string id3v1(const char* title) {
  std::string tag = "TAG" + std::string(title);
  tag.resize(127, '\0');
  return tag + '\x0C';
}

// An ID3v2.3 frame, and a tag of such frames followed by `padding` zeros.
std::string frame23(const std::string& id, const std::string& body) {
  const auto n = static_cast<uint32_t>(body.size());
  return id +
         bytes({static_cast<int>(n >> 24), static_cast<int>(n >> 16 & 0xFF),
                static_cast<int>(n >> 8 & 0xFF), static_cast<int>(n & 0xFF), 0,
                0}) +
         body;
}
std::string tag23(const std::string& frames, size_t padding, int flags = 0) {
  return id3Header(3, flags, static_cast<uint32_t>(frames.size() + padding)) +
         frames + std::string(padding, '\0');
}

// What the build run's probe makes of a file: its frame capture and its
// tag block (made from the ID3v2 tag or the name without an ID3v1 one).
std::string probeOf(File* file, int32_t size) {
  FrameData frame{1, 0xFF, 0xFF, 0xFF};
  int32_t tagsEnd = 0;
  uint8_t tag[kId3Size] = {};
  if (size > 0) {
    findFrameSync(file, size, &frame, &tagsEnd);
    if (!readTagBlock(file, size, tag)) return "unreadable";
  }
  if (!hasId3v1(tag)) {
    FindBlock found;
    std::strcpy(found.ff_name, "SONG.MP3");
    found.ff_fsize = size;
    const std::string host = "A song.mp3";
    makeTagBlock(file, found, tagsEnd > 0, tag, &host);
  }
  return std::to_string(frame.offset) + ":" +
         bytes({frame.byteOne, frame.byteTwo, frame.byteThree}) +
         std::string(reinterpret_cast<char*>(tag), kId3Size);
}

// The pieces a disk's helper reads of a file for the probe: its first KiB,
// the KiB where probeNextRead says the probe goes on, its last 128 bytes
// (when they lie past the first block); then, while there is room, a KiB
// where probeMissAt says the probe first reads beyond the pieces.
struct HelperRead {
  FilePieces pieces;
  int64_t firstMiss;  // before any block read for the rule
  bool covered;
};
HelperRead readForTheProbe(const std::string& file) {
  const auto* at = reinterpret_cast<const uint8_t*>(file.data());
  const auto size = static_cast<int64_t>(file.size());
  const auto block = [&](int64_t from) {
    return static_cast<size_t>(std::min<int64_t>(1024, size - from));
  };
  FilePieces p;
  p.size = size;
  p.add(at, 0, block(0));
  const auto headLen = static_cast<int64_t>(p.piece[0].len);
  const int64_t next = probeNextRead(at, p.piece[0].len);
  if (next > headLen && next < size - 128) p.add(at + next, next, block(next));
  if (size - 128 >= headLen) p.add(at + size - 128, size - 128, 128);
  const int64_t firstMiss = probeMissAt(p);
  int64_t miss = firstMiss;
  while (miss != kPiecesCover && miss >= 0 && miss < size &&
         p.count < FilePieces::kMost) {
    for (size_t i = 0; i < p.count; ++i) {
      const FilePiece& in = p.piece[i];
      EXPECT_FALSE(miss >= in.start &&
                   miss < in.start + static_cast<int64_t>(in.len))
          << "a miss at " << miss << " within piece " << i;
    }
    p.add(at + miss, miss, block(miss));
    miss = probeMissAt(p);
  }
  return HelperRead{p, firstMiss, miss == kPiecesCover};
}

// The rule names the probe's first read beyond the pieces (the sync past
// the first KiB, a second tag, the frames of a tag read for a missing
// ID3v1 one past a picture); a helper that reads a block there and asks
// again ends with pieces from which the probe makes what it makes of the
// whole file.
TEST(ProbeMissAt, NamesTheProbesFirstReadBeyondThePieces) {
  const std::string id3v1 = "TAG" + std::string(125, 't');
  const std::string audio(3000, 'a');
  const std::string title = frame23("TIT2", "\x00Title"s);
  const std::string picture = frame23("APIC", std::string(40000, 'p'));
  const std::string texts = frame23("TPE1", "\x00"s + "Artist") +
                            frame23("TALB", "\x00"s + "Album") +
                            frame23("COMM", "\x00"s + "eng" + "\x00Said"s);
  struct Case {
    const char* name;
    std::string file;
    int64_t firstMiss;
    bool covered;  // within the helper's few blocks
  } cases[] = {
      {"sync at the start, ID3v1", kFrame + audio + id3v1, kPiecesCover, true},
      {"sync at the start, no tags", kFrame + audio, kPiecesCover, true},
      {"sync after 500 bytes", std::string(500, 'j') + kFrame + audio + id3v1,
       kPiecesCover, true},
      {"sync after 2,000 bytes",
       std::string(2000, 'j') + kFrame + audio + id3v1, 1024, true},
      {"no sync at all", audio + id3v1, 1024, true},
      {"a big ID3v2 tag, ID3v1", id3Tag(3, 0, 50000) + kFrame + audio + id3v1,
       kPiecesCover, true},
      {"a big ID3v2 tag of no frames, no ID3v1",
       id3Tag(3, 0, 50000) + kFrame + audio, kPiecesCover, true},
      {"frames past a picture, no ID3v1",
       tag23(title + picture + texts, 500) + kFrame + audio,
       static_cast<int64_t>(10 + title.size() + picture.size()), true},
      {"a picture first, no ID3v1",
       tag23(picture + title + texts, 2000) + kFrame + audio,
       static_cast<int64_t>(10 + picture.size()), true},
      {"frames past a picture, ID3v1",
       tag23(title + picture + texts, 500) + kFrame + audio + id3v1,
       kPiecesCover, true},
      // Its body is read from its start, through the picture.
      {"an unsynchronised tag, no ID3v1",
       tag23(title + picture + texts, 0, 0x80) + kFrame + audio, 1024, false},
      {"two ID3v2 tags",
       id3Tag(3, 0, 5000) + id3Tag(3, 0, 5000) + kFrame + audio + id3v1,
       2 * 5010, true},
      {"shorter than a KiB", kFrame + std::string(300, 'a') + id3v1,
       kPiecesCover, true},
      {"tail within reach of the head", kFrame + std::string(1000, 'a') + id3v1,
       1024, true},
      {"empty", "", kPiecesCover, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HelperRead read = readForTheProbe(c.file);
    EXPECT_EQ(read.firstMiss, c.firstMiss);
    EXPECT_EQ(read.covered, c.covered);
    if (!c.covered) continue;
    const auto size = static_cast<int32_t>(c.file.size());
    MemoryFile whole(c.file);
    PiecesFile pieces(read.pieces);
    EXPECT_EQ(probeOf(&pieces, size), probeOf(&whole, size));
    EXPECT_FALSE(pieces.missed());
  }
}

// A disk that will read no further piece of a file hears only whether the
// pieces cover the probe, and the probe's ID3v2 tag is then not read for
// it: a song without an ID3v1 tag is left to the search (as it would be
// for the miss past a picture, found only by reading the tag).
TEST(ProbeMissAt, ForADiskThatReadsNoFurtherTheTagIsNotRead) {
  const std::string audio(3000, 'a');
  const std::string title = frame23("TIT2", "\x00Title"s);
  const std::string picture = frame23("APIC", std::string(40000, 'p'));
  const struct {
    const char* name;
    std::string file;
    bool covered;
  } cases[] = {
      {"a tag, ID3v1", tag23(title, 100) + kFrame + audio + id3v1("T"), true},
      {"a tag within the head, no ID3v1", tag23(title, 100) + kFrame + audio,
       false},
      {"frames past a picture, no ID3v1",
       tag23(picture + title, 100) + kFrame + audio, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilePieces pieces = readForTheProbe(c.file).pieces;
    pieces.readOn = false;
    EXPECT_EQ(probeMissAt(pieces) == kPiecesCover, c.covered);
  }
}

// A file that says it is empty (a procfs view has bytes behind a size of 0)
// gives the record of an empty file without one byte read.
TEST(ProbeFile, AFileOfSizeZeroIsNeverRead) {
  MemoryDisk memory;
  memory.file("ENV.MP3") = "SECRET_TOKEN=x" + kFrame + std::string(200, 'y');
  IoCounts counts;
  CountingDisk counting(&memory, &counts);
  ScopedDisk use(&counting);
  FindBlock found;
  std::strcpy(found.ff_name, "ENV.MP3");
  found.ff_fsize = 0;
  MemoryFile catalogue("", OpenMode::kAppendRead);
  uint8_t tag[kId3Size];
  MusicRecord record;
  PlatformError why;
  ASSERT_EQ(probeFile(found, 0, &catalogue, tag, &record, &why),
            ProbeResult::kWritten);
  EXPECT_EQ(counts.reads + counts.getcs + counts.seeks, 0);
  // The block an empty file gets: its name as the title, nothing of its
  // bytes.
  const std::string block(reinterpret_cast<const char*>(&record.id3Data),
                          kId3Size);
  EXPECT_EQ(block.substr(0, 6), "TAGENV");
  EXPECT_EQ(block.find("SECRET"), std::string::npos);
  EXPECT_EQ(record.myFrame.offset, 1u);
  EXPECT_EQ(record.myFrame.byteOne, 0xFF);
  EXPECT_EQ(record.myFrame.byteTwo, 0xFF);
  EXPECT_EQ(record.myFrame.byteThree, 0xFF);
  EXPECT_EQ(record.sizeMB, 0);
}

// A first frame that carries a Xing header with a frame count.
std::string xingFrame(uint32_t numFrames) {
  std::string f = frameOf(9);
  const char xing[] = {'X', 'i', 'n', 'g', 0, 0, 0, 1};
  f.replace(4 + 32, 8, xing, 8);
  for (int i = 0; i < 4; ++i) {
    f[4 + 32 + 8 + i] = static_cast<char>(numFrames >> (24 - 8 * i));
  }
  return f;
}

// A listing reads a small song once, whole, and gives the record the build
// run's probe makes and the time the stream itself tells; a large one is
// read as a stream, with the same results.
TEST(ProbeSong, TheRecordOfTheBuildRunAndTheTimeOfTheStream) {
  const struct {
    const char* name;
    std::string bytes;
    bool small;
  } cases[] = {
      {"CBR.MP3", frames(40, {9}), true},
      {"ID3V1.MP3", frames(30, {11}) + id3v1("Tagged"), true},
      {"ID3V2.MP3",
       id3Header(3, 0, 30) + "TIT2" + bytes({0, 0, 0, 6, 0, 0, 0}) + "Title" +
           std::string(13, '\0') + frames(20, {9}),
       true},
      {"XING.MP3", xingFrame(500) + frames(20, {9, 14, 5}), true},
      {"VBR.MP3", frames(300, {9, 11, 5, 14, 9, 9, 7}), true},
      {"STRAY.MP3", std::string(700, '\x21') + frames(25, {5}), true},
      {"TINY.MP3", kFrame + "ab", true},
      {"LARGE.MP3", frames(1200, {14}) + frames(200, {5}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.small, c.bytes.size() <= (256u << 10));
    MemoryDisk memory;
    memory.file(c.name) = c.bytes;
    FindBlock found;
    std::strcpy(found.ff_name, c.name);
    found.ff_fsize = static_cast<int32_t>(c.bytes.size());
    PlatformError why;

    // As the build run probes it, and as the stream alone times it.
    MusicRecord built;
    std::memset(&built, 0, sizeof built);  // padding too: compared whole
    PlayTime streamTime;
    bool streamKnown;
    {
      ScopedDisk use(&memory);
      MemoryFile catalogue("", OpenMode::kAppendRead);
      uint8_t tag[kId3Size];
      ASSERT_EQ(probeFile(found, 0, &catalogue, tag, &built, &why),
                ProbeResult::kWritten);
      std::unique_ptr<File> file = disk().open(c.name, OpenMode::kRead);
      ASSERT_NE(file, nullptr);
      streamKnown = filePlayingTime(file.get(), &streamTime);
    }

    IoCounts counts;
    CountingDisk counting(&memory, &counts);
    ScopedDisk use(&counting);
    uint8_t tag[kId3Size];
    std::memset(tag, 0xAA, sizeof tag);
    std::vector<uint8_t> whole(3, 0x55);  // as left by an earlier song
    MusicRecord listed;
    std::memset(&listed, 0, sizeof listed);
    PlayTime time;
    bool known = false;
    ASSERT_EQ(probeSong(found, tag, &whole, &listed, &time, &known, &why),
              ProbeResult::kWritten);
    EXPECT_EQ(std::memcmp(&listed, &built, sizeof listed), 0);
    EXPECT_EQ(known, streamKnown);
    EXPECT_EQ(time.seconds, streamTime.seconds);
    EXPECT_EQ(time.source, streamTime.source);
    EXPECT_EQ(time.vbr, streamTime.vbr);
    EXPECT_EQ(time.audioBytes, streamTime.audioBytes);
    if (c.small) {
      EXPECT_EQ(counts.reads, 1);
      EXPECT_EQ(counts.largestRead, c.bytes.size());
    } else {
      EXPECT_GT(counts.reads, 1);
    }
  }
}

}  // namespace
