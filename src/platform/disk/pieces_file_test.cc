#include "platform/disk/pieces_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/testing/memory_disk.h"

namespace {

// 5,000 bytes, each telling its place; pieces of it at 0, 2000 and its end.
struct Pieced {
  std::string bytes;
  FilePieces pieces;
  Pieced() {
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7 % 251);
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    pieces.size = 5000;
    pieces.add(at, 0, 1024);
    pieces.add(at + 2000, 2000, 100);
    pieces.add(at + 2100, 2100, 50);  // and on from there
    pieces.add(at + 4872, 4872, 128);
  }
};

class Reopening : public PiecesFile {
 public:
  Reopening(const FilePieces& pieces, const std::string& whole)
      : PiecesFile(pieces), whole_(whole) {}
  int numReopened = 0;

 private:
  std::unique_ptr<File> reopen() override {
    ++numReopened;
    return std::make_unique<MemoryFile>(whole_);
  }
  std::string whole_;
};

std::string readAt(File* file, int32_t at, size_t size) {
  std::string out(size, '\0');
  EXPECT_TRUE(file->seek(at, Whence::kSet));
  out.resize(file->read(out.data(), size));
  return out;
}

// Reads within the pieces, and across from one to the next where they meet
// the file's end, need nothing else; a read into a gap ends short.
TEST(PiecesFile, ReadsThePiecesAndEndsShortInAGap) {
  Pieced p;
  PiecesFile file(p.pieces);
  EXPECT_EQ(readAt(&file, 0, 10), p.bytes.substr(0, 10));
  EXPECT_EQ(readAt(&file, 2050, 90), p.bytes.substr(2050, 90));
  EXPECT_TRUE(file.seek(-128, Whence::kEnd));
  EXPECT_EQ(file.tell(), 4872);
  std::string tail(200, '\0');
  tail.resize(file.read(tail.data(), tail.size()));
  EXPECT_EQ(tail, p.bytes.substr(4872));  // and then the end
  EXPECT_EQ(file.getc(), -1);
  EXPECT_FALSE(file.missed());
  EXPECT_EQ(file.missedAt(), kPiecesCover);
  EXPECT_EQ(readAt(&file, 1000, 100), p.bytes.substr(1000, 24));
  EXPECT_TRUE(file.missed());
  EXPECT_EQ(file.missedAt(), 1024);
  EXPECT_EQ(file.lastError(), PlatformError::kOther);
  // Where the first read fell short stays told.
  EXPECT_EQ(readAt(&file, 2140, 20), p.bytes.substr(2140, 10));
  EXPECT_EQ(file.missedAt(), 1024);
}

// How far into each piece a reader went, until its first miss, for a disk
// that keeps of its pieces only what was read.
TEST(PiecesFile, NotesHowFarIntoEachPieceItReadUntilItsFirstMiss) {
  Pieced p;
  size_t reach[FilePieces::kMost] = {};
  p.pieces.reach = reach;
  PiecesFile file(p.pieces);
  EXPECT_EQ(readAt(&file, 0, 10), p.bytes.substr(0, 10));
  EXPECT_EQ(readAt(&file, 4, 2), p.bytes.substr(4, 2));  // less than before
  EXPECT_EQ(readAt(&file, 2090, 20), p.bytes.substr(2090, 20));  // across
  EXPECT_EQ(readAt(&file, 4900, 8), p.bytes.substr(4900, 8));
  const size_t seen[] = {10, 100, 10, 36};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(reach[i], seen[i]) << i;
  EXPECT_EQ(readAt(&file, 1020, 10), p.bytes.substr(1020, 4));  // a miss
  EXPECT_EQ(readAt(&file, 2120, 20), p.bytes.substr(2120, 20));
  EXPECT_EQ(reach[0], 1024u);
  EXPECT_EQ(reach[2], 10u);  // the read after the miss is not noted
}

// Past the pieces the file is opened again, once, and read on from there.
TEST(PiecesFile, ReadsOnInTheFileReopenedPastThePieces) {
  Pieced p;
  Reopening file(p.pieces, p.bytes);
  EXPECT_EQ(readAt(&file, 1000, 3000), p.bytes.substr(1000, 3000));
  EXPECT_EQ(readAt(&file, 0, 5000), p.bytes);
  EXPECT_EQ(file.tell(), 5000);
  EXPECT_EQ(file.numReopened, 1);
  EXPECT_FALSE(file.missed());
  EXPECT_TRUE(file.close());
  EXPECT_FALSE(file.close());
  char c;
  EXPECT_EQ(file.read(&c, 1), 0u);
}

TEST(PiecesFile, SeeksAsAFileStreamDoes) {
  Pieced p;
  PiecesFile file(p.pieces);
  EXPECT_FALSE(file.seek(-1, Whence::kSet));
  EXPECT_TRUE(file.seek(10, Whence::kSet));
  EXPECT_TRUE(file.seek(-4, Whence::kCur));
  EXPECT_EQ(file.getc(), static_cast<uint8_t>(p.bytes[6]));
  EXPECT_TRUE(file.seek(100, Whence::kEnd));
  EXPECT_EQ(file.tell(), 5100);
  char c;
  EXPECT_EQ(file.read(&c, 1), 0u);  // beyond the end: nothing, no miss
  EXPECT_FALSE(file.missed());
  EXPECT_EQ(file.write("x", 1), 0u);
  uint16_t time, date;
  EXPECT_FALSE(file.getftime(&time, &date));  // no time of its own
}

}  // namespace
