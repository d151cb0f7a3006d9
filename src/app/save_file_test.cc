#include "app/save_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

namespace {

std::string upperCase(std::string name) {
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  return name;
}

// One flat directory in memory, names compared without regard to case, with
// the failures a real disk shows: a creation refused, a disk that fills up
// after so many bytes, a close that reports a lost write, a failed rename.
class MemoryDisk : public Disk {
 public:
  std::map<std::string, std::string> files;  // upper-case name -> bytes
  bool failCreate = false;
  size_t spaceLeft = SIZE_MAX;
  bool failClose = false;
  bool failRename = false;
  PlatformError failure = PlatformError::kOther;  // what a failure reports
  int numOpens = 0;

  int getDisk() override { return 2; }
  std::string getCurDir() override { return ""; }
  bool changeDir(const char*) override { return true; }
  std::unique_ptr<DirListing> openDir(const char*) override { return nullptr; }
  int findFirst(const char*, FindBlock*) override { return 1; }
  int findNext(FindBlock*) override { return 1; }
  std::unique_ptr<File> open(const char* path, OpenMode mode) override;
  bool remove(const char* path) override {
    return files.erase(upperCase(path)) == 1;
  }
  bool rename(const char* from, const char* to) override {
    auto it = files.find(upperCase(from));
    if (failRename || it == files.end()) return false;
    std::string bytes = it->second;
    files.erase(it);
    files[upperCase(to)] = bytes;
    return true;
  }
  bool hostPath(const char*, std::string*) override { return false; }
  PlatformError lastError() const override { return failure; }
};

class MemoryFile : public File {
 public:
  MemoryFile(MemoryDisk* disk, std::string* bytes)
      : disk_(disk), bytes_(bytes) {}
  size_t read(void* buf, size_t size) override {
    size_t n = std::min(size, bytes_->size() - pos_);
    bytes_->copy(static_cast<char*>(buf), n, pos_);
    pos_ += n;
    return n;
  }
  size_t write(const void* buf, size_t size) override {
    size_t n = std::min(size, disk_->spaceLeft);
    disk_->spaceLeft -= n;
    bytes_->append(static_cast<const char*>(buf), n);
    if (n < size) failed_ = true;
    return n;
  }
  int getc() override {
    unsigned char c;
    return read(&c, 1) == 1 ? c : -1;
  }
  bool seek(int32_t offset, Whence whence) override {
    int64_t base = whence == Whence::kSet   ? 0
                   : whence == Whence::kCur ? static_cast<int64_t>(pos_)
                                            : bytes_->size();
    if (base + offset < 0) return false;
    pos_ = base + offset;
    return true;
  }
  int32_t tell() override { return static_cast<int32_t>(pos_); }
  bool getftime(uint16_t*, uint16_t*) override { return false; }
  bool close() override {
    bool ok = !closed_ && !failed_ && !disk_->failClose;
    closed_ = true;
    return ok;
  }

  PlatformError lastError() const override {
    return failed_ || disk_->failClose ? disk_->failure : PlatformError::kNone;
  }

 private:
  MemoryDisk* disk_;
  std::string* bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
  bool closed_ = false;
};

std::unique_ptr<File> MemoryDisk::open(const char* path, OpenMode mode) {
  ++numOpens;
  const std::string name = upperCase(path);
  if (mode == OpenMode::kRead) {
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    return std::make_unique<MemoryFile>(this, &it->second);
  }
  if (failCreate) return nullptr;
  if (mode == OpenMode::kCreateNew && files.count(name) != 0) return nullptr;
  std::string& bytes = files[name];
  if (mode == OpenMode::kWrite) bytes.clear();
  return std::make_unique<MemoryFile>(this, &bytes);
}

const std::string kPrompt =
    "\n\tPlease enter a file name: \n\t[MAX 8 LETTERS]\n"
    "\t[type \"exit\" to return to main menu]\n\n\t";

// Every byte value, 0x1A and CR LF included, over more than one 4 KiB block.
std::string catalogueBytes() {
  std::string bytes =
      "\x02\x00"
      "C:\\MUSIC\0ROCK\0POP\0";
  for (int i = 0; i < 9000; ++i) bytes += static_cast<char>(i * 7 % 256);
  return bytes;
}

// What saveFile printed after the banner and the prompt.
std::string afterPrompt(const FakeConsole& con) {
  const std::string& out = con.output();
  size_t at = out.find(kPrompt);
  return at == std::string::npos ? "<no prompt>"
                                 : out.substr(at + kPrompt.size());
}

struct SaveRun {
  MemoryDisk disk;
  FakeConsole con;
  explicit SaveRun(std::string script) : con(std::move(script)) {
    disk.files["TEMP.QVX"] = catalogueBytes();
  }
  void save() {
    ScopedDisk useDisk(&disk);
    ScopedConsole useConsole(&con);
    EXPECT_EQ(saveFile(), 0);
  }
};

}  // namespace

TEST(SaveFile, CopiesUnderTheTypedNameWithTheSuffix) {
  struct Case {
    const char* script;
    const char* fileName;
  };
  const Case cases[] = {
      {"EXIT\nk", "EXIT.QVX"},
      {"song\nk", "song.QVX"},
      {"  \n\n  first second third\nk", "first.QVX"},
      {"ABCDEFGH\nk", "ABCDEFGH.QVX"},
      {"a1_$~-!'\nk", "a1_$~-!'.QVX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SaveRun run(c.script);
    run.save();
    EXPECT_EQ(run.con.screens().size(), 2u);
    EXPECT_EQ(afterPrompt(run.con),
              std::string("\n\tFile \"TEMP.QVX\" copied to \"") + c.fileName +
                  "\". \n\n\tPress any key to return to main menu.\n\t");
    ASSERT_EQ(run.disk.files.size(), 2u);  // no temporary file left behind
    EXPECT_EQ(run.disk.files[upperCase(c.fileName)], catalogueBytes());
    EXPECT_EQ(run.disk.files["TEMP.QVX"], catalogueBytes());
    EXPECT_EQ(run.con.pending(), "");  // the key was read
  }
}

TEST(SaveFile, ReplacesAnOlderCopy) {
  SaveRun run("old\nk");
  run.disk.files["OLD.QVX"] = "an older, longer catalogue of other songs";
  run.save();
  EXPECT_EQ(run.disk.files["OLD.QVX"], catalogueBytes());
  EXPECT_EQ(run.disk.files.size(), 2u);
}

TEST(SaveFile, ExitReturnsAtOnce) {
  SaveRun run("exit more\nk");
  run.save();
  EXPECT_EQ(afterPrompt(run.con), "");
  EXPECT_EQ(run.con.pending(), "k");  // no key awaited
  EXPECT_EQ(run.disk.numOpens, 0);
}

TEST(SaveFile, MissingWorkingCatalogue) {
  SaveRun run("name\nk");
  run.disk.files.clear();
  run.save();
  EXPECT_EQ(afterPrompt(run.con), "Failed to open TEMP.QVX\n\t");
  EXPECT_TRUE(run.disk.files.empty());
  EXPECT_EQ(run.con.pending(), "");
}

TEST(SaveFile, RefusesNamesThatAreNotPlain) {
  struct Case {
    const char* script;
    const char* words;
  };
  const Case cases[] = {
      {"ABCDEFGHI\n", "longer than 8 letters"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", "longer than 8 letters"},
      {"C:NAME\n", "not a plain file name"},
      {"..\\UP\n", "not a plain file name"},
      {"A/B\n", "not a plain file name"},
      {"*\n", "not a plain file name"},
      {"NA?E\n", "not a plain file name"},
      {"A.B\n", "not a plain file name"},
      {"A+B\n", "not a plain file name"},
      {"A\"B\n", "not a plain file name"},
      {"A\x01"
       "B\n",
       "not a plain file name"},
      {"caf\xc3\xa9\n", "not a plain file name"},
      {"con\n", "not a plain file name"},
      {"Lpt1\n", "not a plain file name"},
      {"COM9\n", "not a plain file name"},
      {"TEMP\n", "TEMP is the working catalogue"},
      {"temp\n", "TEMP is the working catalogue"},
      {"tEmP\n", "TEMP is the working catalogue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SaveRun run(std::string(c.script) + "k");
    run.save();
    const std::string said = afterPrompt(run.con);
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
    EXPECT_NE(said.find("Nothing was saved."), std::string::npos) << said;
    EXPECT_EQ(said.find("copied"), std::string::npos) << said;
    EXPECT_EQ(run.disk.files.size(), 1u);
    EXPECT_EQ(run.disk.files["TEMP.QVX"], catalogueBytes());
    EXPECT_EQ(run.con.pending(), "");
  }
}

TEST(SaveFile, NamesThatOnlyLookLikeDevicesAreFine) {
  for (const char* name : {"CONS", "COM", "COM0", "LPT10", "AUXI", "NULL"}) {
    SCOPED_TRACE(name);
    SaveRun run(std::string(name) + "\nk");
    run.save();
    EXPECT_EQ(run.disk.files.count(upperCase(name) + ".QVX"), 1u);
  }
}

TEST(SaveFile, FailedCopyLeavesNoPartFileAndKeepsTheOlderOne) {
  struct Case {
    const char* what;
    const char* reason;
    void (*inject)(MemoryDisk*);
  };
  constexpr const char* kFull = "the disk is full.";
  constexpr const char* kDenied = "the disk is read-only or access is denied.";
  constexpr const char* kOther = "the disk reported an error.";
  const Case cases[] = {
      {"cannot create", kDenied,
       [](MemoryDisk* d) {
         d->failCreate = true;
         d->failure = PlatformError::kNoAccess;
       }},
      {"disk full mid-way", kFull,
       [](MemoryDisk* d) {
         d->spaceLeft = 5000;
         d->failure = PlatformError::kNoSpace;
       }},
      {"disk full at once", kFull,
       [](MemoryDisk* d) {
         d->spaceLeft = 0;
         d->failure = PlatformError::kNoSpace;
       }},
      {"over the file-size limit", kFull,
       [](MemoryDisk* d) {
         d->spaceLeft = 100;
         d->failure = PlatformError::kTooLarge;
       }},
      {"last flush lost", kOther, [](MemoryDisk* d) { d->failClose = true; }},
      {"rename refused", kDenied,
       [](MemoryDisk* d) {
         d->failRename = true;
         d->failure = PlatformError::kNoAccess;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveRun run("Keep\nk");
    run.disk.files["KEEP.QVX"] = "the older copy";
    c.inject(&run.disk);
    run.save();
    EXPECT_EQ(afterPrompt(run.con),
              std::string("\n\tCould not write \"Keep.QVX\": ") + c.reason +
                  "\n\tNothing was saved; an older \"Keep.QVX\" is "
                  "unchanged.\n\n\tPress any key to return to main menu.\n\t");
    EXPECT_EQ(run.disk.files.size(), 2u);
    EXPECT_EQ(run.disk.files["KEEP.QVX"], "the older copy");
    EXPECT_EQ(run.disk.files["TEMP.QVX"], catalogueBytes());
    EXPECT_EQ(run.con.pending(), "");
  }
}
