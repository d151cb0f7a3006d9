/*
 * Runs PosixFile against real files in a temporary directory and compares what it returns with
 * bytes the tests hold in memory. Two tests change a file on disk after its first blocks were
 * read, so that a different letter tells bytes served from memory from bytes read anew. The
 * failed-write test lowers a limit of the whole process and must put it back before it asserts.
 * The last test sets modification times in local time and checks the packed words getftime gives.
 */
#include "platform/disk/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos_time.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

// Drops the error argument: a failed open shows here only as nullptr.
std::unique_ptr<PosixFile> openFile(const std::string& path, OpenMode mode) {
  return PosixFile::open(path, mode);
}

TEST(PosixFile, ReadsSeeksAndAppends) {
  ScopedTempDir tmp;
  std::string path = tmp.file("data.bin");
  std::unique_ptr<PosixFile> out = openFile(path, OpenMode::kWrite);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->write("hello world", 11), 11u);
  // The 11 bytes are still held in the write buffer; tell() sends them out first, then reports the
  // position after them.
  EXPECT_EQ(out->tell(), 11);
  EXPECT_TRUE(out->close());
  EXPECT_FALSE(out->close());  // already closed

  std::unique_ptr<PosixFile> in = openFile(path, OpenMode::kRead);
  ASSERT_NE(in, nullptr);
  char buf[16] = {};
  EXPECT_EQ(in->getc(), 'h');
  // The getc() before this filled the read buffer, so these four bytes are copied from it, and
  // tell() subtracts what is still unread: 11 - 6 = 5.
  EXPECT_EQ(in->read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "ello");
  EXPECT_EQ(in->tell(), 5);
  EXPECT_TRUE(in->seek(-5, Whence::kEnd));
  EXPECT_EQ(in->tell(), 6);
  EXPECT_EQ(in->read(buf, sizeof buf), 5u);  // short at the end
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(in->getc(), -1);
  EXPECT_FALSE(in->seek(-1, Whence::kSet));
  // Unlike the negative kSet target, which is refused before anything changes, this one reaches
  // lseek, fails there and leaves the position unknown. The next seek asks the host for it again,
  // which is why an absolute seek still works.
  EXPECT_FALSE(in->seek(-12, Whence::kEnd));
  EXPECT_TRUE(in->seek(2, Whence::kSet));
  EXPECT_TRUE(in->seek(2, Whence::kCur));
  EXPECT_EQ(in->getc(), 'o');
  EXPECT_EQ(in->write("x", 1), 0u);  // read only
  // The refused write set writeFailed_, which close() reports although the descriptor itself
  // closes without error.
  EXPECT_FALSE(in->close());

  // "a+b": writes land at the end wherever the position stood.
  std::unique_ptr<PosixFile> both = openFile(path, OpenMode::kAppendRead);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->getc(), 'h');
  // The getc() read all 11 bytes ahead, so write() first steps the descriptor back to 1. O_APPEND
  // then puts the byte at offset 11, and tell() has to ask the host, which answers 12.
  EXPECT_EQ(both->write("!", 1), 1u);
  EXPECT_EQ(both->tell(), 12);
  EXPECT_TRUE(both->seek(0, Whence::kSet));
  EXPECT_EQ(both->read(buf, 12), 12u);
  EXPECT_EQ(std::string(buf, 12), "hello world!");
  EXPECT_TRUE(both->close());

  // "wb" truncates.
  out = openFile(path, OpenMode::kWrite);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->close());
  EXPECT_EQ(readFile(path), "");
  EXPECT_EQ(openFile(tmp.file("missing"), OpenMode::kRead), nullptr);
  // Opening a directory for reading succeeds on the host; it is the check for a regular file
  // afterwards that turns it away.
  EXPECT_EQ(openFile(tmp.path(), OpenMode::kRead), nullptr);  // a directory
}

TEST(PosixFile, ByteScanAndBlocksAgreeAcrossTheBuffer) {
  ScopedTempDir tmp;
  std::string path = tmp.file("big.bin");
  std::string bytes;
  // The pattern repeats after 251 bytes, which does not divide the 16 KiB buffer size, so a block
  // taken from the wrong buffer offset does not match by chance. Values above 127 also check that
  // getc() returns unsigned bytes.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7 % 251);
  std::ofstream(path, std::ios::binary) << bytes;

  std::unique_ptr<PosixFile> in = openFile(path, OpenMode::kRead);
  ASSERT_NE(in, nullptr);
  std::string scanned;
  for (int c; (c = in->getc()) != -1;) scanned += static_cast<char>(c);
  EXPECT_EQ(scanned, bytes);

  // A block larger than the buffer after a few buffered bytes.
  ASSERT_TRUE(in->seek(3, Whence::kSet));
  EXPECT_EQ(in->getc(), static_cast<unsigned char>(bytes[3]));
  std::string block(60000, '\0');
  // What is left in the buffer is copied first; while at least 16 KiB is still wanted, the rest is
  // read straight into the caller's block. Starting at 4, the position ends at 60004.
  EXPECT_EQ(in->read(block.data(), block.size()), block.size());
  EXPECT_EQ(block, bytes.substr(4, 60000));
  EXPECT_EQ(in->tell(), 60004);
  ASSERT_TRUE(in->seek(-60000, Whence::kCur));
  EXPECT_EQ(in->getc(), static_cast<unsigned char>(bytes[4]));
}

// Heads, tails and going back to a block read before: every read gives the
// bytes at its position, whichever block served it.
TEST(PosixFile, JumpsBetweenHeadAndTailReadTheRightBytes) {
  ScopedTempDir tmp;
  std::string path = tmp.file("jumps.bin");
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>(i * 13 % 253);
  std::ofstream(path, std::ios::binary) << bytes;
  std::unique_ptr<PosixFile> in = openFile(path, OpenMode::kRead);
  ASSERT_NE(in, nullptr);
  const int32_t size = static_cast<int32_t>(bytes.size());
  // The order mixes returns to the head (10, 20, 3) with far jumps. The reads at 900 and 1000 want
  // 300 bytes each and so run past the first 1024, where a head-sized block ends and another must
  // follow.
  const int32_t positions[] = {0,          size - 128, 0,    10,       5000, 20,
                               size - 128, 900,        1100, size - 1, 1000, 3};
  for (int32_t pos : positions) {
    SCOPED_TRACE(pos);
    ASSERT_TRUE(in->seek(pos, Whence::kSet));
    char buf[300] = {};
    // Near the end fewer bytes remain than the buffer holds: 128 at size - 128, and 1 at size - 1.
    size_t want = std::min<size_t>(sizeof buf, bytes.size() - pos);
    ASSERT_EQ(in->read(buf, sizeof buf), want);
    EXPECT_EQ(std::string(buf, want), bytes.substr(pos, want));
    EXPECT_EQ(in->tell(), pos + static_cast<int32_t>(want));
  }
}

// A probe reads the head, the first frame after a tag, the tail, and then
// the tag again when the file has none at its end: the head is kept for
// that, so the bytes changed on disk meanwhile are not read.
TEST(PosixFile, KeepsTheHeadAcrossTwoOtherBlocks) {
  ScopedTempDir tmp;
  std::string path = tmp.file("tagged.mp3");
  std::string bytes(40000, 'a');
  std::ofstream(path, std::ios::binary) << bytes;
  std::unique_ptr<PosixFile> in = openFile(path, OpenMode::kRead);
  ASSERT_NE(in, nullptr);
  char buf[10];
  ASSERT_EQ(in->read(buf, sizeof buf), sizeof buf);
  ASSERT_TRUE(in->seek(5000, Whence::kSet));
  ASSERT_EQ(in->read(buf, sizeof buf), sizeof buf);
  ASSERT_TRUE(in->seek(39900, Whence::kSet));
  ASSERT_EQ(in->read(buf, sizeof buf), sizeof buf);
  {
    // Opening for both reading and writing does not truncate, so the same file changes under the
    // open stream. The inner scope closes the fstream, which flushes it before the stream reads
    // again.
    std::fstream change(path, std::ios::in | std::ios::out | std::ios::binary);
    change.write("zzzzzzzzzz", 10);
  }
  ASSERT_TRUE(in->seek(0, Whence::kSet));
  ASSERT_EQ(in->read(buf, sizeof buf), sizeof buf);
  EXPECT_EQ(std::string(buf, sizeof buf), "aaaaaaaaaa");
}

// A file read ahead by another thread keeps what was read then: the first
// block, the block its reader jumps to and the last bytes, as they stood.
// Other bytes come from the file.
TEST(PosixFile, APreReadStreamServesItsHeadJumpAndTailAsTheyWere) {
  ScopedTempDir tmp;
  std::string path = tmp.file("ahead.mp3");
  writeFile(path, std::string(40000, 'a'));
  writeFile(tmp.file("small.mp3"), "just a few bytes");
  writeFile(tmp.file("empty.mp3"), "");
  PosixFile::PreRead big, small, empty, missing;
  // The size is tested before head[0], as an empty file has no first byte. The small file starts
  // with 'j' and gets 0, meaning no jump.
  const PosixFile::NextRead jump = [](const uint8_t* head, size_t size) {
    return size > 0 && head[0] == 'a' ? uint32_t{30000} : uint32_t{0};
  };
  // With 0 as the listed device, a file on any other device has its file system checked before it
  // is read.
  PosixFile::preRead(AT_FDCWD, 0, path.c_str(), jump, &big);
  PosixFile::preRead(AT_FDCWD, 0, tmp.file("small.mp3").c_str(), jump, &small);
  PosixFile::preRead(AT_FDCWD, 0, tmp.file("empty.mp3").c_str(), jump, &empty);
  PosixFile::preRead(AT_FDCWD, 0, tmp.file("none.mp3").c_str(), jump, &missing);
  writeFile(path, std::string(40000, 'z'));  // in place: the same file

  std::unique_ptr<PosixFile> in = PosixFile::fromPreRead(&big);
  ASSERT_NE(in, nullptr);
  // PreRead's destructor closes a descriptor it still holds, so it must give this one up or the
  // stream would lose it.
  EXPECT_EQ(big.fd, -1);  // the stream's now
  char buf[128];
  ASSERT_EQ(in->read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), std::string(10, 'a'));
  ASSERT_TRUE(in->seek(30000, Whence::kSet));
  ASSERT_EQ(in->read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), std::string(10, 'a'));
  ASSERT_TRUE(in->seek(40000 - 128, Whence::kSet));
  ASSERT_EQ(in->read(buf, 128), 128u);
  EXPECT_EQ(std::string(buf, 128), std::string(128, 'a'));
  // Offset 20000 lies outside the head, the block at 30000 and the last 128 bytes, so it has to
  // come from the rewritten file.
  ASSERT_TRUE(in->seek(20000, Whence::kSet));
  ASSERT_EQ(in->read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), std::string(10, 'z'));
  ASSERT_TRUE(in->seek(0, Whence::kSet));  // the head is kept
  ASSERT_EQ(in->read(buf, 10), 10u);
  EXPECT_EQ(std::string(buf, 10), std::string(10, 'a'));
  uint16_t time = 0, date = 0;
  EXPECT_TRUE(in->getftime(&time, &date));

  std::unique_ptr<PosixFile> few = PosixFile::fromPreRead(&small);
  ASSERT_NE(few, nullptr);
  EXPECT_EQ(few->read(buf, sizeof buf), 16u);
  EXPECT_EQ(std::string(buf, 16), "just a few bytes");
  // An empty file still gives a stream, one that reads nothing; only the failed open below gives
  // nullptr.
  std::unique_ptr<PosixFile> none = PosixFile::fromPreRead(&empty);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->read(buf, sizeof buf), 0u);
  EXPECT_EQ(missing.err, ENOENT);
  EXPECT_EQ(PosixFile::fromPreRead(&missing), nullptr);
}

// Writing past RLIMIT_FSIZE fails with EFBIG once SIGXFSZ is ignored.
TEST(PosixFile, FailedWriteShowsInWriteAndClose) {
  ScopedTempDir tmp;
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  // By default SIGXFSZ ends the process, and write() would not get to return EFBIG.
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again without privileges.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  // A block larger than the write buffer goes out at once and comes back
  // short; small writes are held, and their failure shows at the flush.
  std::unique_ptr<PosixFile> big =
      openFile(tmp.file("big.bin"), OpenMode::kWrite);
  std::string data(20000, 'x');
  // 20000 bytes exceed the 16 KiB buffer and go straight to the host: the first write takes 1000,
  // the next fails, and 1000 is returned. From then on writeFailed_ makes further writes return 0.
  size_t written = big ? big->write(data.data(), data.size()) : 0;
  size_t after = big ? big->write("y", 1) : 0;
  bool closed = big ? big->close() : true;

  std::unique_ptr<PosixFile> small2 =
      openFile(tmp.file("small.bin"), OpenMode::kWrite);
  // Below the buffer size the bytes are only copied, so all 1500 count as written until flush()
  // meets the limit.
  size_t held = small2 ? small2->write(data.data(), 1500) : 0;
  bool flushed = small2 ? small2->flush() : true;
  size_t later = small2 ? small2->write("y", 1) : 0;
  bool smallClosed = small2 ? small2->close() : true;

  // Restored before the checks, because a failing ASSERT returns from the test at once and would
  // leave the limit on for the tests after it.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(written, 1000u);
  EXPECT_EQ(after, 0u);
  EXPECT_FALSE(closed);
  EXPECT_EQ(big->lastError(), PlatformError::kTooLarge);
  ASSERT_NE(small2, nullptr);
  EXPECT_EQ(held, 1500u);
  EXPECT_FALSE(flushed);
  EXPECT_EQ(later, 0u);
  EXPECT_FALSE(smallClosed);
  EXPECT_EQ(small2->lastError(), PlatformError::kTooLarge);
  struct stat st;
  ASSERT_EQ(stat(tmp.file("small.bin").c_str(), &st), 0);
  // The part that fitted stays on disk: a failed flush does not undo it.
  EXPECT_EQ(st.st_size, 1000);
}

// Returns void because ASSERT_EQ needs that; the fields are local time, the zone getftime converts
// to.
void setLocalMtime(const std::string& path, int year, int month, int day,
                   int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime work out whether summer time applies on that date.
  local.tm_isdst = -1;
  timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(PosixFile, GetftimePacksLocalTimeWithClamps) {
  // The expected words pack hour, minute and half the seconds, then years since 1980, month and
  // day. For 2001-07-04 13:05:04 that is 13, 5 and 2, then 21, 7 and 4. An odd second rounds down:
  // 1 gives 0 and 59 gives 29.
  struct Case {
    int year, month, day, hour, minute, second;
    uint16_t time, date;
  } cases[] = {
      {2001, 7, 4, 13, 5, 4, 13 << 11 | 5 << 5 | 2, 21 << 9 | 7 << 5 | 4},
      {1980, 1, 1, 0, 0, 1, 0, 0 << 9 | 1 << 5 | 1},
      {2107, 12, 31, 23, 59, 59, 23 << 11 | 59 << 5 | 29,
       127 << 9 | 12 << 5 | 31},
      {1975, 6, 1, 12, 0, 0, 0, 1 << 5 | 1},  // before 1980
      {2200, 6, 1, 12, 0, 0, 23 << 11 | 59 << 5 | 29,
       127 << 9 | 12 << 5 | 31},  // after 2107
  };
  ScopedTempDir tmp;
  std::string path = tmp.file("song.mp3");
  std::ofstream(path) << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    setLocalMtime(path, c.year, c.month, c.day, c.hour, c.minute, c.second);
    // Opened anew for each case, since a read-only stream keeps the modification time it found at
    // its open.
    std::unique_ptr<PosixFile> file = openFile(path, OpenMode::kRead);
    ASSERT_NE(file, nullptr);
    // No case expects 0xffff, so a word left unset would fail the comparison.
    uint16_t time = 0xffff, date = 0xffff;
    ASSERT_TRUE(file->getftime(&time, &date));
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(date, c.date);
  }
}

}  // namespace
