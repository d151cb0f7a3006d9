#include "platform/disk/windows_disk.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"
#include "platform/windows_unicode.h"

namespace {

namespace fs = std::filesystem;

fs::path hostPathOf(const std::string& utf8) {
  return fs::path(wideFromUtf8(utf8));
}

void makeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(hostPathOf(path), std::ios::binary) << bytes;
}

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
  return std::string(1, static_cast<char>('A' + disk.getDisk())) + ":\\" +
         disk.getCurDir();
}

class WindowsDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(hostPathOf(tmp_.file("Music Box/Deeper Level")));
    makeFile(tmp_.file("Music Box/Long File Name.mp3"), "12345");
    makeFile(tmp_.file("Music Box/Long File Other.MP3"), "1");
    makeFile(tmp_.file("Music Box/short.mp3"), "123");
    makeFile(tmp_.file("Music Box/Caf\xc3\xa9 del Mar.mp3"), "ab");
    makeFile(tmp_.file("Music Box/notes.txt"), "");
  }
  ScopedTempDir tmp_;
};

// The program's own aliases, by the scheme POSIX uses, in host-name order;
// not the volume's short names.
TEST_F(WindowsDiskTest, ListsTheSameAliasesAsThePosixScheme) {
  WindowsDisk disk(tmp_.path());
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
  EXPECT_EQ(file->read(bytes, sizeof bytes), 5u);
  EXPECT_STREQ(bytes, "12345");
  std::string host;
  ASSERT_TRUE(disk.hostPath("caf__d~1.mp3", &host));
  EXPECT_EQ(host, tmp_.path() + "\\Music Box\\Caf\xc3\xa9 del Mar.mp3");
}

TEST_F(WindowsDiskTest, PathsTakeEitherSeparatorAndAnyCase) {
  WindowsDisk disk(tmp_.path());
  const std::string home = dosDirOf(disk);
  for (const char* path :
       {"MUSICB~1\\DEEPER~1", "musicb~1/deeper~1", "Music Box\\DEEPER LEVEL",
        "music box/deeper level/", ".\\MUSICB~1\\..\\MUSICB~1\\DEEPER~1"}) {
    SCOPED_TRACE(path);
    WindowsDisk d(tmp_.path());
    ASSERT_TRUE(d.changeDir(path));
    EXPECT_EQ(dosDirOf(d), home + "\\MUSICB~1\\DEEPER~1");
  }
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
    if (d != home && (drives & (1u << (d - 'A'))) != 0) other = d;
  }
  if (other == 0) GTEST_SKIP() << "only one drive";
  const std::string otherRoot = std::string(1, other) + ":\\";
  ASSERT_TRUE(disk.changeDir(otherRoot.c_str()));
  EXPECT_EQ(disk.getDisk(), other - 'A');
  EXPECT_EQ(disk.getCurDir(), "");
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
  file = disk.open("TEMP.QVX", OpenMode::kAppendRead);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->seek(0, Whence::kSet));
  EXPECT_EQ(file->write("de", 2), 2u);  // lands at the end
  ASSERT_TRUE(file->seek(0, Whence::kSet));
  char bytes[8] = {};
  EXPECT_EQ(file->read(bytes, sizeof bytes), 5u);
  EXPECT_STREQ(bytes, "abcde");
  EXPECT_TRUE(file->close());
  EXPECT_EQ(listing(disk, ".").back(), "temp.qvx");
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
