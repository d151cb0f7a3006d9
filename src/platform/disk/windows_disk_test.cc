/*
 * Runs the Windows disk against real files in a temporary directory and checks what a caller sees:
 * aliases, wildcard searches, path forms, current directories, open modes, error codes and DOS
 * file times. The fixture builds the same small tree before each of its tests, making the files
 * through the standard library and not through the disk under test. The read-ahead test stands
 * outside the fixture and fills a directory of its own, with contents that can be computed again
 * from each file's number.
 */
#include "platform/disk/windows_disk.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"
#include "platform/windows_unicode.h"

namespace {

namespace fs = std::filesystem;

// Goes through a wide string because a narrow one would be read in the system's code page, and the
// two UTF-8 bytes of an accented letter would become two other characters.
fs::path hostPathOf(const std::string& utf8) {
  return fs::path(wideFromUtf8(utf8));
}

// The stream is a temporary, flushed and closed when the statement ends, so the size on disk is
// final on return. Binary mode keeps a 0x0A byte from being written as two.
void makeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(hostPathOf(path), std::ios::binary) << bytes;
}

// A directory that cannot be opened gives an empty list, so the failure shows as a mismatch in the
// caller's comparison.
std::vector<std::string> listing(Disk& disk, const char* path) {
  std::vector<std::string> names;
  std::unique_ptr<DirListing> dir = disk.openDir(path);
  if (!dir) return names;
  char name[kDosNameSize];
  while (dir->next(name)) names.push_back(name);
  return names;
}

// The drive letter and the DOS form of the temporary directory.
std::string dosDirOf(WindowsDisk& disk) {
  // Drives count from 0 for A, so 2 gives "C:\". The current directory comes without a leading
  // backslash and is empty at the root.
  return std::string(1, static_cast<char>('A' + disk.getDisk())) + ":\\" +
         disk.getCurDir();
}

class WindowsDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(hostPathOf(tmp_.file("Music Box/Deeper Level")));
    // This name and the next agree in their first six letters without the space, LONGFI, and in
    // their extension but for case, so their aliases need the numbers ~1 and ~2. The sizes differ
    // so that a search result can be tied to its file.
    makeFile(tmp_.file("Music Box/Long File Name.mp3"), "12345");
    makeFile(tmp_.file("Music Box/Long File Other.MP3"), "1");
    makeFile(tmp_.file("Music Box/short.mp3"), "123");
    // The accented letter is two bytes in UTF-8 and the expected alias is CAF__D~1: an underscore
    // for each byte, with the space dropped as in MUSICB~1.
    makeFile(tmp_.file("Music Box/Caf\xc3\xa9 del Mar.mp3"), "ab");
    makeFile(tmp_.file("Music Box/notes.txt"), "");
  }
  ScopedTempDir tmp_;
};

// The program's own aliases, by the scheme POSIX uses, in host-name order;
// not the volume's short names.
TEST_F(WindowsDiskTest, ListsTheSameAliasesAsThePosixScheme) {
  WindowsDisk disk(tmp_.path());
  // Names that already fit the 8.3 form, such as notes.txt, keep their own spelling and case.
  // "Long File Name" sorts before "Long File Other", so it is the one that gets ~1.
  EXPECT_EQ(listing(disk, "MUSICB~1"),
            (std::vector<std::string>{".", "..", "CAF__D~1.MP3", "DEEPER~1",
                                      "LONGFI~1.MP3", "LONGFI~2.MP3",
                                      "notes.txt", "short.mp3"}));
}

TEST_F(WindowsDiskTest, SearchFindsFilesByAliasAndOpensTheLongName) {
  WindowsDisk disk(tmp_.path());
  ASSERT_TRUE(disk.changeDir("musicb~1"));
  FindBlock block;
  std::vector<std::string> found;
  // Both calls return 0 while there is a match, and the block carries the search from one call to
  // the next. The pattern must match .mp3 and .MP3 alike and leave out notes.txt.
  for (int rc = disk.findFirst("*.MP3", &block); rc == 0;
       rc = disk.findNext(&block)) {
    found.push_back(std::string(block.ff_name) + " " +
                    std::to_string(block.ff_fsize));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"CAF__D~1.MP3 2", "LONGFI~1.MP3 5",
                                             "LONGFI~2.MP3 1", "short.mp3 3"}));
  std::unique_ptr<File> file = disk.open("longfi~1.mp3", OpenMode::kRead);
  ASSERT_TRUE(file);
  char bytes[8] = {};
  // Eight bytes are asked for and five exist, so the count is short; the zeroed buffer ends the
  // text for the comparison below.
  EXPECT_EQ(file->read(bytes, sizeof bytes), 5u);
  EXPECT_STREQ(bytes, "12345");
  std::string host;
  ASSERT_TRUE(disk.hostPath("caf__d~1.mp3", &host));
  EXPECT_EQ(host, tmp_.path() + "\\Music Box\\Caf\xc3\xa9 del Mar.mp3");
}

// A directory listed ahead (on a helper, while another is searched) is
// searched as it is when the search comes, and the listing ahead leaves the
// last error as it was.
TEST_F(WindowsDiskTest, ADirectoryListedAheadIsSearchedAsItIsThen) {
  WindowsDisk disk(tmp_.path());
  // Sets a known error first, so that a listing ahead that cleared it would be noticed.
  EXPECT_FALSE(disk.changeDir("nowhere"));
  const PlatformError why = disk.lastError();
  disk.listAhead("musicb~1");
  disk.listAhead("nowhere");
  EXPECT_EQ(disk.lastError(), why);
  // Made after the listing ahead was asked for: a search that simply trusted that listing could
  // miss ZZNEW~1.MP3.
  makeFile(tmp_.file("Music Box/zz new.mp3"), "1234");
  ASSERT_TRUE(disk.changeDir("musicb~1"));
  FindBlock block;
  std::vector<std::string> found;
  for (int rc = disk.findFirst("*.MP3", &block); rc == 0;
       rc = disk.findNext(&block)) {
    found.push_back(block.ff_name);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"CAF__D~1.MP3", "LONGFI~1.MP3",
                                             "LONGFI~2.MP3", "short.mp3",
                                             "ZZNEW~1.MP3"}));
}

// Byte k of file i is (31i + 7k) mod 256, so file 2 begins 62, 69, 76. As 31 is odd, files with
// numbers less than 256 apart differ in every byte, and a mix-up shows at once. The pattern
// repeats after 256 bytes, so a block from a wrong offset shows too unless it is off by a multiple
// of 256.
std::string numbered(int i, size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) {
    bytes[k] = static_cast<char>((i * 31 + k * 7) & 0xFF);
  }
  return bytes;
}

// A directory of many files is opened and read ahead of the search: each
// file found must be the one its name says, whole, in the search's order,
// whether its head, its tail or a block between is read first; and a
// directory in a file's name is still passed over.
TEST(WindowsDiskSearch, FilesReadAheadAreTheFilesFoundInOrder) {
  ScopedTempDir tmp;
  // Chosen around the 1024-byte head and 128-byte tail of a pre-read. Sizes 5 and 1000 fit in the
  // head; at 1100 the tail would start at 972, inside the head; at 1200 it starts at 1072, just
  // past it; only 40000 reaches the jump to 30000.
  const size_t sizes[] = {0, 5, 1000, 1100, 1200, 3000, 40000};
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    // The zero padding makes name order the same as number order, which the check against numFound
    // relies on.
    std::snprintf(name, sizeof name, "f%03d.mp3", i);
    makeFile(tmp.file(name), numbered(i, sizes[i % 7]));
  }
  // Matches the pattern and sorts between f100.mp3 and f101.mp3. Were it returned, its
  // nine-character name would fail the length check below.
  fs::create_directories(hostPathOf(tmp.file("f100x.mp3")));
  WindowsDisk disk(tmp.path());
  // As the probe jumps past a tag at the start: here to byte 30000.
  disk.setNextRead([](const uint8_t*, size_t size) {
    return size > 0 ? uint32_t{30000} : uint32_t{0};
  });
  int numFound = 0;
  FindBlock block;
  for (int done = disk.findFirst("*.mp3", &block); done == 0;
       done = disk.findNext(&block), ++numFound) {
    const std::string name = block.ff_name;
    ASSERT_EQ(name.size(), 8u) << name;
    const int i = std::stoi(name.substr(1, 3));
    // Numbers equal to the running count also prove that no file is skipped or returned twice.
    ASSERT_EQ(i, numFound);
    const std::string want = numbered(i, sizes[i % 7]);
    ASSERT_EQ(block.ff_fsize, static_cast<int32_t>(want.size())) << name;
    std::unique_ptr<File> file = disk.open(block.ff_name, OpenMode::kRead);
    ASSERT_NE(file, nullptr) << name;
    std::string head(16, '\0'), jump(16, '\0'), tail(128, '\0');
    // Cut to what was read, so a file shorter than 16 bytes compares equal to the equally short
    // substr() of the wanted bytes.
    head.resize(file->read(head.data(), head.size()));
    EXPECT_EQ(head, want.substr(0, 16)) << name;
    if (want.size() > 30016) {
      ASSERT_TRUE(file->seek(30000, Whence::kSet));
      ASSERT_EQ(file->read(jump.data(), 16), 16u);
      EXPECT_EQ(jump, want.substr(30000, 16)) << name;
    }
    if (want.size() >= 128) {
      // For 1100 bytes this read starts at 972 and crosses the end of the head at 1024, so it has
      // to be put together from two blocks.
      ASSERT_TRUE(
          file->seek(static_cast<int32_t>(want.size() - 128), Whence::kSet));
      ASSERT_EQ(file->read(tail.data(), 128), 128u);
      EXPECT_EQ(tail, want.substr(want.size() - 128)) << name;
    }
    std::string whole(want.size(), '\0');
    // Going back to the start after the jumps checks that no block left in the buffer is taken for
    // another part of the file.
    ASSERT_TRUE(file->seek(0, Whence::kSet));
    whole.resize(file->read(whole.data(), whole.size()));
    EXPECT_EQ(whole, want) << name;
  }
  EXPECT_EQ(numFound, kFiles);
}

TEST_F(WindowsDiskTest, PathsTakeEitherSeparatorAndAnyCase) {
  WindowsDisk disk(tmp_.path());
  const std::string home = dosDirOf(disk);
  for (const char* path :
       {"MUSICB~1\\DEEPER~1", "musicb~1/deeper~1", "Music Box\\DEEPER LEVEL",
        "music box/deeper level/", ".\\MUSICB~1\\..\\MUSICB~1\\DEEPER~1"}) {
    SCOPED_TRACE(path);
    // A new disk for each spelling starts from the temporary directory again, while the outer one
    // stays there for the failure checks below.
    WindowsDisk d(tmp_.path());
    ASSERT_TRUE(d.changeDir(path));
    EXPECT_EQ(dosDirOf(d), home + "\\MUSICB~1\\DEEPER~1");
  }
  // A path that exists but names a file must give a different error from one that does not exist.
  EXPECT_FALSE(disk.changeDir("MUSICB~1\\SHORT.MP3"));
  EXPECT_EQ(disk.lastError(), PlatformError::kNotDirectory);
  EXPECT_FALSE(disk.changeDir("nosuch"));
  EXPECT_EQ(disk.lastError(), PlatformError::kNotFound);
  EXPECT_EQ(dosDirOf(disk), home);  // all or nothing
}

// Each drive keeps its own current directory; a bare "X:" goes back to it.
TEST_F(WindowsDiskTest, EachDriveKeepsItsCurrentDirectory) {
  WindowsDisk disk(tmp_.path());
  ASSERT_TRUE(disk.changeDir("MUSICB~1"));
  const std::string here = dosDirOf(disk);
  const char home = here[0];
  const DWORD drives = GetLogicalDrives();
  char other = 0;
  for (char d = 'Z'; d >= 'C' && other == 0; --d) {
    // Bit 0 stands for A, so D is bit 3. The search runs down from Z and stops before B and A,
    // which may be drives without a disk in them.
    if (d != home && (drives & (1u << (d - 'A'))) != 0) other = d;
  }
  if (other == 0) GTEST_SKIP() << "only one drive";
  const std::string otherRoot = std::string(1, other) + ":\\";
  ASSERT_TRUE(disk.changeDir(otherRoot.c_str()));
  EXPECT_EQ(disk.getDisk(), other - 'A');
  EXPECT_EQ(disk.getCurDir(), "");
  // A bare drive letter must lead back to MUSICB~1 on that drive, not to its root.
  ASSERT_TRUE(disk.changeDir(std::string(1, home).append(":").c_str()));
  EXPECT_EQ(dosDirOf(disk), here);
  // No such drive.
  const DWORD all = drives | 0x3;  // A: and B: may be absent anyway
  for (char d = 'Z'; d >= 'C'; --d) {
    if ((all & (1u << (d - 'A'))) == 0) {
      EXPECT_FALSE(disk.changeDir(std::string(1, d).append(":\\").c_str()));
      EXPECT_EQ(disk.lastError(), PlatformError::kNoDrive);
      break;
    }
  }
}

TEST_F(WindowsDiskTest, CreatingReusesTheFileOfAnyCaseAndRefusesDevices) {
  WindowsDisk disk(tmp_.path());
  std::unique_ptr<File> file = disk.open("temp.qvx", OpenMode::kWrite);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->write("abc", 3), 3u);
  EXPECT_TRUE(file->close());
  // The other case must reach the file just written: it still holds abc, and the listing below
  // shows it under its first spelling.
  file = disk.open("TEMP.QVX", OpenMode::kAppendRead);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->seek(0, Whence::kSet));
  EXPECT_EQ(file->write("de", 2), 2u);  // lands at the end
  // The append left the position at the end, so reading the whole file needs another seek.
  ASSERT_TRUE(file->seek(0, Whence::kSet));
  char bytes[8] = {};
  EXPECT_EQ(file->read(bytes, sizeof bytes), 5u);
  EXPECT_STREQ(bytes, "abcde");
  EXPECT_TRUE(file->close());
  EXPECT_EQ(listing(disk, ".").back(), "temp.qvx");
  // Device names are reserved in any case, and with an extension too, so each must be refused
  // instead of opening the device.
  for (const char* device : {"CON", "nul.qvx", "Aux", "COM1.QVX", "lpt9"}) {
    SCOPED_TRACE(device);
    EXPECT_FALSE(disk.open(device, OpenMode::kWrite));
    EXPECT_EQ(disk.lastError(), PlatformError::kNotFile);
  }
  // A part file is created new or not at all.
  EXPECT_FALSE(disk.open("TEMP.QVX", OpenMode::kCreateNew));
  file = disk.open("temp.$$$", OpenMode::kCreateNew);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->write("xyz", 3), 3u);
  EXPECT_TRUE(file->close());
  EXPECT_TRUE(disk.rename("temp.$$$", "TEMP.QVX"));  // replaces it
  file = disk.open("temp.qvx", OpenMode::kRead);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->read(bytes, sizeof bytes), 3u);
  // The buffer still has the end of abcde from the earlier read, so only the three bytes just read
  // are compared.
  EXPECT_EQ(std::string(bytes, 3), "xyz");
  EXPECT_TRUE(file->close());
  EXPECT_TRUE(disk.rename("temp.qvx", "Saved.QVX"));
  EXPECT_FALSE(disk.open("TEMP.QVX", OpenMode::kRead));
  EXPECT_TRUE(disk.remove("saved.qvx"));
  EXPECT_FALSE(disk.remove("saved.qvx"));
  EXPECT_EQ(disk.lastError(), PlatformError::kNotFound);
}

// The last-write time in local time as DOS words, clamped to what they hold.
TEST_F(WindowsDiskTest, FileTimesAreLocalDosWordsClamped) {
  // A DOS time is hour, minute and half the seconds; a date is years since 1980, month and day. So
  // 13:05:04 ends in 2 and 2001 gives 21. The year 1975 is raised to 1 January 1980, 00:00:00, and
  // 2200 is lowered to 31 December 2107, 23:59:58.
  struct Case {
    SYSTEMTIME local;
    uint16_t time, date;
  } cases[] = {
      {{2001, 7, 0, 4, 13, 5, 4, 0},
       13 << 11 | 5 << 5 | 2,
       21 << 9 | 7 << 5 | 4},
      {{1975, 1, 0, 1, 0, 0, 0, 0}, 0, 0 << 9 | 1 << 5 | 1},
      {{2200, 1, 0, 1, 0, 0, 0, 0},
       23 << 11 | 59 << 5 | 29,
       127 << 9 | 12 << 5 | 31},
  };
  WindowsDisk disk(tmp_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local.wYear);
    SYSTEMTIME utc;
    FILETIME ft;
    // The wanted local time is turned into UTC by the machine's own zone, so the expected words
    // hold wherever the test runs.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &c.local, &utc));
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    HANDLE h =
        CreateFileW(wideFromUtf8(tmp_.file("Music Box/short.mp3")).c_str(),
                    FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
    std::unique_ptr<File> file =
        disk.open("MUSICB~1\\SHORT.MP3", OpenMode::kRead);
    ASSERT_TRUE(file);
    uint16_t time = 0, date = 0;
    ASSERT_TRUE(file->getftime(&time, &date));
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(date, c.date);
  }
}

}  // namespace
