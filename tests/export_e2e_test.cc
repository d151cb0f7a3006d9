// Command 4, the export, through the real program with its input a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"
#include "support/records.h"

namespace {

namespace fs = std::filesystem;

// Runs the real program with scripted input in a fresh temporary directory, then checks both the
// export screen and the bytes left on disk. Each test writes the catalogue it needs, starts the
// run and hands the result through exportScreen and afterPrompt, which strip it down to the
// export's own message; the abort test compares its screen directly. filesIn then shows the whole
// directory, so a stray or missing file is noticed as well as a wrong one.
const std::string kPrompt =
    "\n\tPlease enter a file name: \n\t[MAX 8 LETTERS]\n"
    "\t[type \"exit\" to return to main menu]\n\n\t";
const std::string kMenuEnd = "\t5. Exit.\n\n\t";

// The start directory's files: name as on disk -> bytes.
std::map<std::string, std::string> filesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

// The export screen of a run "4 NAME, a key, 7, 5": menu, export, the menu
// redrawn for 7 (which shows the key was taken and nothing more), the menu
// again, the farewell. Empty when the run did not go that way.
std::string exportScreen(const RunResult& r) {
  EXPECT_FALSE(r.signaled);
  EXPECT_EQ(r.status, 0);
  // The indexing below needs this count. gtest's ASSERT macros cannot be used in a function that
  // returns a value, hence the recorded failure and the early return.
  if (r.screens.size() != 6) {
    ADD_FAILURE() << "screens: " << r.screens.size() << "\n" << r.output;
    return "";
  }
  // Ending exactly with the menu's last line means nothing, such as a complaint, was printed after
  // it.
  for (int menu : {1, 3, 4}) EXPECT_TRUE(r.screens[menu].ends_with(kMenuEnd));
  return r.screens[2];
}

// Cuts off the banner and prompt. A screen that does not start with them, including the empty one
// exportScreen gives on failure, records a failure and yields an empty string.
std::string afterPrompt(const std::string& screen) {
  const std::string start = kBannerText + kPrompt;
  EXPECT_TRUE(screen.starts_with(start)) << screen;
  return screen.starts_with(start) ? screen.substr(start.size()) : "";
}

std::string copiedMessage(const std::string& name) {
  return "\n\tFile \"TEMP.QVX\" copied to \"" + name +
         "\". \n\n\tPress any key to return to main menu.\n\t";
}

// For its lifetime, files written by this process and its children stop
// growing at `bytes`, as on a full disk: the write fails (SIGXFSZ ignored).
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    // An ignored signal stays ignored across fork and exec, so a write past the limit returns an
    // error instead of killing the program.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~ScopedFileSizeLimit() {
    // The limit goes back first, so no write can meet it once the old signal handling returns.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  struct rlimit old_;
  sighandler_t oldHandler_;
};

}  // namespace

TEST(ExportE2e, CopiesByteForByteUnderTheTypedName) {
  struct Case {
    const char* typed;
    const char* fileName;
  };
  // Only the first word counts: "first second third" is 18 characters, yet it passes the 8-letter
  // limit as "first".
  const Case cases[] = {
      {"EXIT", "EXIT.QVX"},  // not the abort word
      {"song", "song.QVX"},  // the suffix stays upper case
      {"first second third", "first.QVX"},
      {"ABCDEFGH", "ABCDEFGH.QVX"},  // 8 letters, 12 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScopedTempDir home;
    writeFile(home.file("temp.qvx"), everyByteCatalogue(40));
    const RunResult r =
        runQuavrix(home.path(), std::string("4\n") + c.typed + "\nk7\n5\n");
    EXPECT_EQ(afterPrompt(exportScreen(r)), copiedMessage(c.fileName));
    const auto files = filesIn(home.path());
    ASSERT_EQ(files.size(), 2u);  // nothing else beside them
    EXPECT_EQ(files.at("temp.qvx"), everyByteCatalogue(40));
    // Checked before at(), which would throw on a missing name.
    ASSERT_EQ(files.count(c.fileName), 1u) << files.rbegin()->first;
    EXPECT_EQ(files.at(c.fileName), everyByteCatalogue(40));
  }
}

TEST(ExportE2e, ReplacesAnOlderCopyWhateverItsCase) {
  ScopedTempDir home;
  writeFile(home.file("temp.qvx"), everyByteCatalogue(40));
  writeFile(home.file("keep.qvx"), "an older catalogue, longer than none");
  const RunResult r = runQuavrix(home.path(), "4\nKEEP\nk7\n5\n");
  EXPECT_EQ(afterPrompt(exportScreen(r)), copiedMessage("KEEP.QVX"));
  const auto files = filesIn(home.path());
  // On a case-sensitive disk, a keep.qvx left beside KEEP.QVX would make three files.
  ASSERT_EQ(files.size(), 2u);
  for (const auto& [name, bytes] : files)
    EXPECT_EQ(bytes, everyByteCatalogue(40));
}

TEST(ExportE2e, ExitReturnsAtOnceWithoutAKey) {
  ScopedTempDir home;
  writeFile(home.file("temp.qvx"), everyByteCatalogue(40));
  // Were a key awaited it would take the 7, and one menu fewer be drawn.
  const RunResult r = runQuavrix(home.path(), "4\nexit\n7\n5\n");
  ASSERT_EQ(r.screens.size(), 6u) << r.output;
  // Compared whole, so any message after the abort word fails.
  EXPECT_EQ(r.screens[2], kBannerText + kPrompt);
  EXPECT_EQ(filesIn(home.path()).size(), 1u);
}

TEST(ExportE2e, NoWorkingCatalogue) {
  ScopedTempDir home;
  const RunResult r = runQuavrix(home.path(), "4\nNAME\nk7\n5\n");
  // The whole message: no "Press any key" line follows here.
  EXPECT_EQ(afterPrompt(exportScreen(r)), "Failed to open TEMP.QVX\n\t");
  EXPECT_TRUE(filesIn(home.path()).empty());
}

TEST(ExportE2e, RefusesNamesItCannotUse) {
  struct Case {
    const char* typed;
    const char* words;
  };
  // Apart from NINELETTR with 9, the names fit in 8 characters ("..\NAME" has 7), so length cannot
  // be what refuses them.
  const Case cases[] = {
      {"NINELETTR", "longer than 8 letters"},
      {"C:NAME", "not a plain file name"},
      {"..\\NAME", "not a plain file name"},
      {"/tmp/NM", "not a plain file name"},
      {"*", "not a plain file name"},
      {"A.B", "not a plain file name"},
      {"CON", "not a plain file name"},
      {"temp", "TEMP is the working catalogue"},
      {"TeMp", "TEMP is the working catalogue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScopedTempDir home;
    writeFile(home.file("temp.qvx"), everyByteCatalogue(40));
    const RunResult r =
        runQuavrix(home.path(), std::string("4\n") + c.typed + "\nk7\n5\n");
    const std::string said = afterPrompt(exportScreen(r));
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
    EXPECT_TRUE(
        said.ends_with("\n\n\tPress any key to return to main menu.\n\t"))
        << said;
    const auto files = filesIn(home.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at("temp.qvx"), everyByteCatalogue(40));
  }
}

TEST(ExportE2e, FullDiskLeavesNoPartFileAndTheOlderCopyIntact) {
  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "older copy present" : "no older copy");
    ScopedTempDir home;
    const std::string catalogue = everyByteCatalogue(200);  // 31,619 bytes
    writeFile(home.file("temp.qvx"), catalogue);
    if (older) writeFile(home.file("BIG.QVX"), "the older copy");
    RunResult r;
    {
      // Set after the input files are written and lifted before they are read back. At 8,192 bytes
      // the copy of 31,619 fails partway.
      ScopedFileSizeLimit limit(8192);
      r = runQuavrix(home.path(), "4\nBIG\nk7\n5\n");
    }
    const std::string said = afterPrompt(exportScreen(r));
    EXPECT_NE(said.find("Could not write \"BIG.QVX\""), std::string::npos)
        << said;
    EXPECT_EQ(said.find("copied"), std::string::npos);
    auto files = filesIn(home.path());
    // Indexing gives an empty string for a missing file, which fails the comparison.
    EXPECT_EQ(files["temp.qvx"], catalogue);
    if (older) {
      EXPECT_EQ(files["BIG.QVX"], "the older copy");
    }
    // Catches a part file left under whatever name.
    EXPECT_EQ(files.size(), older ? 2u : 1u);
  }
}
