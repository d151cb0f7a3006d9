// Test support for the browser: catalogues built byte by byte in memory, a
// file and a disk that serve them, and a launcher that records its calls.
#ifndef QUAVRIX_BROWSE_TEST_CATALOGUE_H_
#define QUAVRIX_BROWSE_TEST_CATALOGUE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "platform/disk/disk.h"
#include "platform/launch/launcher.h"

// Song n of a test catalogue: "Artist n", "Title n", file SONGn.MP3 in the
// base directory, an MPEG-1 Layer III 128 kbit/s header.
MusicRecord songRecord(int n);

// A catalogue file's bytes: the count, the base directory and the
// subdirectory names each with its 0x00, then the records.
std::vector<uint8_t> catalogueBytes(const std::string& baseDir,
                                    const std::vector<std::string>& subs,
                                    const std::vector<MusicRecord>& records);
// The same with songs 1 to numSongs.
std::vector<uint8_t> songCatalogue(int numSongs);

// A read-only file over bytes in memory; counts its reads and seeks.
class BytesFile : public File {
 public:
  explicit BytesFile(std::vector<uint8_t> bytes)
      : owned_(std::move(bytes)), bytes_(&owned_) {}
  // Over bytes that someone else keeps, for as long as the file lives.
  explicit BytesFile(const std::vector<uint8_t>* bytes) : bytes_(bytes) {}

  size_t read(void* buf, size_t size) override;
  size_t write(const void*, size_t) override { return 0; }
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override { return static_cast<int32_t>(pos_); }
  bool getftime(uint16_t*, uint16_t*) override { return false; }
  bool close() override;

  int reads = 0;
  int seeks = 0;
  size_t largestRead = 0;

 private:
  std::vector<uint8_t> owned_;
  const std::vector<uint8_t>* bytes_;
  size_t pos_ = 0;
  bool closed_ = false;
};

// A disk that only opens files for reading, by exact name, from memory. Its
// files read the map's bytes in place.
class BytesDisk : public Disk {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  int opens = 0;

  int getDisk() override { return 2; }
  std::string getCurDir() override { return ""; }
  bool changeDir(const char*) override { return false; }
  std::unique_ptr<DirListing> openDir(const char*) override { return nullptr; }
  int findFirst(const char*, FindBlock*) override { return -1; }
  int findNext(FindBlock*) override { return -1; }
  std::unique_ptr<File> open(const char* path, OpenMode mode) override;
  bool remove(const char*) override { return false; }
  bool rename(const char*, const char*) override { return false; }
  bool hostPath(const char*, std::string*) override { return false; }
};

// Records every launch; each returns `status`.
class LaunchRecorder : public Launcher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
    std::vector<bool> isPath;
  };
  std::vector<Call> calls;
  int status = 0;

  int spawnWait(const char* program, const LaunchArg* args,
                int numArgs) override;
};

// The list screen's page as "first-last" ("" with no lines), checking every
// line against songRecord's texts; "bad line: ..." when one does not match.
std::string shownPage(const std::string& screen);

#endif  // QUAVRIX_BROWSE_TEST_CATALOGUE_H_
