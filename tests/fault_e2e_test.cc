// Faults from outside, end to end: a start directory the program may not
// write, a disk that fills during the build run and during the export,
// files and directories that go away between choosing and building, and
// files the user may not read. Whatever happens the program must go on, end
// with status 0, say what went wrong, and leave only valid catalogues and
// no partial export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "robust_tree.h"

using namespace robust;

namespace {

const std::vector<std::string> kNames = {"A.MP3", "B.MP3", "C.MP3", "D.MP3",
                                         "E.MP3"};
// Command 1 over MUSIC with mode 1, then the build run. A blank stands for
// "any key" wherever a failure asks for one: unasked, the next read passes
// over it.
const std::string kChooseAndBuild = "1\nMUSIC\ny\n1\n2\n \n";

bool contains(const RunResult& r, const std::string& text) {
  return r.output.find(text) != std::string::npos;
}

// The records' file names, sorted: the listing order is the file system's.
std::vector<std::string> recordNames(const CatalogueDump& c) {
  std::vector<std::string> names;
  for (const MusicRecord& r : c.records) {
    names.emplace_back(r.fileName, strnlen(r.fileName, kFileNameSize));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool reportsWriteFailure(const RunResult& r) {
  return contains(r, "cannot be written") ||
         contains(r, "Writing the catalogue");
}

// The size of the header that kChooseAndBuild writes: the count, the base
// directory's full DOS path ("C:" and the host path with backslashes, then
// "\MUSIC") and the two subdirectory names, each with its 0x00.
size_t headerSize(const std::string& home) {
  return 2 + (2 + home.size() + 6 + 1) + 5 + 5;
}

void makeWorldWritable(const std::string& dir) { chmod(dir.c_str(), 0777); }

}  // namespace

TEST(Faults, ReadOnlyStartDirectory) {
  ScopedTempDir home;
  const auto files = makeMusicTree(home.path());
  const auto sums = checksums(files);
  struct Case {
    const char* what;
    bool oldCatalogue;  // a writable temp.qvx from an earlier run is there
  };
  const Case cases[] = {{"no catalogue yet", false},
                        {"an old catalogue", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string catalogue = home.file("temp.qvx");
    std::remove(catalogue.c_str());
    std::string before;
    if (c.oldCatalogue) {
      chmod(home.path().c_str(), 0755);
      ASSERT_EQ(runQuavrix(home.path(), kChooseAndBuild + "5\n").status, 0);
      before = readFile(catalogue);
      ASSERT_EQ(readCatalogue(catalogue).records.size(), 5u);
      chmod(catalogue.c_str(), 0666);
    }
    ChildSetup setup;
    setup.asNobody = runningAsRoot();
    // Owned by root, nobody may not write it; as ourselves, no one may.
    chmod(home.path().c_str(), runningAsRoot() ? 0755 : 0555);
    const RunResult r = runQuavrixWith(
        home.path(), kChooseAndBuild + "4\nSAVED\n \n3\n \nm5\n", setup);
    chmod(home.path().c_str(), 0755);
    ASSERT_FALSE(r.signaled) << "signal " << r.status;
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screens.back().find("Goodbye."), std::string::npos);
    EXPECT_FALSE(fileExists(home.file("SAVED.QVX")));
    EXPECT_FALSE(fileExists(home.file("SAVED.$$$")));
    const CatalogueDump after = readCatalogue(catalogue);
    if (!c.oldCatalogue) {
      EXPECT_TRUE(contains(r, "cannot be written"));
      EXPECT_FALSE(after.exists);
    } else {
      // Either rewritten whole or left as it was: never the old one with
      // a new run appended.
      EXPECT_TRUE(after.headerWhole);
      EXPECT_EQ(after.trailing, 0u);
      EXPECT_TRUE(recordsPlausible(after, kNames))
          << "records: " << testing::PrintToString(recordNames(after));
      EXPECT_TRUE(after.records.size() == 5u || readFile(catalogue) == before)
          << after.records.size() << " records";
    }
    EXPECT_EQ(checksums(files), sums);
  }
}

TEST(Faults, DiskFillsDuringTheBuildRun) {
  struct Case {
    int64_t limit;  // bytes any file may grow to; beyond the header below
    bool header;    // the limit counts from the header's end
    bool fails;
    size_t records;  // whole records left in the catalogue
  };
  const Case cases[] = {
      {5, false, true, 0},
      {0, true, true, 0},
      {2 * kRecordSize + 50, true, true, 2},
      {5 * kRecordSize, true, false, 5},  // just fits
  };
  for (const Case& c : cases) {
    ScopedTempDir home;
    const int64_t limit =
        c.limit +
        (c.header ? static_cast<int64_t>(headerSize(home.path())) : 0);
    SCOPED_TRACE("limit " + std::to_string(limit));
    const auto files = makeMusicTree(home.path());
    const auto sums = checksums(files);
    ChildSetup setup;
    setup.fileSizeLimit = limit;
    const RunResult r =
        runQuavrixWith(home.path(), kChooseAndBuild + "3\nm5\n", setup);
    ASSERT_FALSE(r.signaled) << "signal " << r.status;
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screens.back().find("Goodbye."), std::string::npos);
    EXPECT_EQ(reportsWriteFailure(r), c.fails);
    const CatalogueDump after = readCatalogue(home.file("temp.qvx"));
    if (c.header) {  // the header fitted, so it is there whole
      EXPECT_TRUE(after.headerWhole);
      EXPECT_EQ(after.records.size(), c.records);
      EXPECT_TRUE(recordsPlausible(after, kNames));
    }
    EXPECT_EQ(checksums(files), sums);
  }
}

TEST(Faults, DiskFillsDuringTheExport) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(runQuavrix(home.path(), kChooseAndBuild + "5\n").status, 0);
  const std::string catalogue = readFile(home.file("temp.qvx"));
  ASSERT_EQ(catalogue.size(), headerSize(home.path()) + 5 * kRecordSize);
  writeFile(home.file("OLD.QVX"), "an older copy");
  struct Case {
    const char* name;
    const char* before;  // what NAME.QVX held, or nullptr for no file
  };
  const Case cases[] = {{"NEW", nullptr}, {"OLD", "an older copy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildSetup setup;
    setup.fileSizeLimit = static_cast<int64_t>(catalogue.size()) - 100;
    const RunResult r = runQuavrixWith(
        home.path(), std::string("4\n") + c.name + "\n \n5\n", setup);
    ASSERT_FALSE(r.signaled) << "signal " << r.status;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r, "Could not write"));
    const std::string target = home.file(std::string(c.name) + ".QVX");
    if (c.before == nullptr) {
      EXPECT_FALSE(fileExists(target));
    } else {
      EXPECT_EQ(readFile(target), c.before);
    }
    EXPECT_FALSE(fileExists(home.file(std::string(c.name) + ".$$$")));
    EXPECT_EQ(readFile(home.file("temp.qvx")), catalogue);
  }
}

// Between command 1 and command 2 the chosen tree changes under the
// program's feet.
TEST(Faults, FilesAndDirectoriesVanishBeforeTheBuildRun) {
  struct Case {
    const char* what;
    std::vector<std::string> remove;  // relative to the start directory
    const char* message;
    bool trouble;  // the run waits for a key before the menu
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"a file and a subdirectory",
       {"MUSIC/JAZZ/D.MP3", "MUSIC/ROCK/C.MP3", "MUSIC/ROCK"},
       "Cannot enter ROCK",
       true,
       {"A.MP3", "B.MP3", "E.MP3"}},
      {"every file",
       {"MUSIC/A.MP3", "MUSIC/B.MP3", "MUSIC/ROCK/C.MP3", "MUSIC/JAZZ/D.MP3",
        "MUSIC/JAZZ/E.MP3"},
       "No mp3 files found",
       false,
       {}},
      {"the base directory",
       {"MUSIC/A.MP3", "MUSIC/B.MP3", "MUSIC/ROCK/C.MP3", "MUSIC/ROCK",
        "MUSIC/JAZZ/D.MP3", "MUSIC/JAZZ/E.MP3", "MUSIC/JAZZ", "MUSIC"},
       "nothing was searched",
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir home;
    makeMusicTree(home.path());
    PtySession s({quavrixPath()}, home.path());
    ASSERT_TRUE(s.started());
    chooseMusicOnTerminal(&s);
    if (HasFatalFailure()) return;
    for (const std::string& path : c.remove) {
      ASSERT_EQ(std::remove(home.file(path).c_str()), 0) << path;
    }
    s.type("2\r");
    ASSERT_TRUE(s.waitFor(c.message));
    // A run that met trouble waits for a key before the menu clears it.
    if (c.trouble) {
      ASSERT_TRUE(s.waitFor("Press any key"));
      s.type(" ");
    }
    ASSERT_TRUE(s.waitFor("5. Exit."));
    s.type("5\r");
    bool signaled = false;
    EXPECT_EQ(s.wait(&signaled), 0);
    EXPECT_FALSE(signaled);
    const CatalogueDump after = readCatalogue(home.file("temp.qvx"));
    EXPECT_TRUE(after.headerWhole);
    EXPECT_EQ(after.trailing, 0u);
    ASSERT_EQ(after.dirs.size(), 3u);
    EXPECT_EQ(after.dirs[0], dosPath(home.path()) + "\\MUSIC");
    std::vector<std::string> subs(after.dirs.begin() + 1, after.dirs.end());
    std::sort(subs.begin(), subs.end());
    EXPECT_EQ(subs, (std::vector<std::string>{"JAZZ", "ROCK"}))
        << "the header lists the table chosen with command 1";
    EXPECT_EQ(recordNames(after), c.records);
    EXPECT_TRUE(recordsPlausible(after, kNames));
  }
}

TEST(Faults, UnreadableFilesAndDirectories) {
  ScopedTempDir home;
  const auto files = makeMusicTree(home.path());
  const auto sums = checksums(files);
  makeWorldWritable(home.path());
  chmod(home.file("MUSIC/B.MP3").c_str(), 0);
  // JAZZ may be entered but not listed; ROCK's file may not be opened.
  chmod(home.file("MUSIC/JAZZ").c_str(), 0111);
  chmod(home.file("MUSIC/ROCK/C.MP3").c_str(), 0200);
  ChildSetup setup;
  setup.asNobody = runningAsRoot();
  const RunResult r =
      runQuavrixWith(home.path(), kChooseAndBuild + "3\nm5\n", setup);
  chmod(home.file("MUSIC/JAZZ").c_str(), 0755);
  ASSERT_FALSE(r.signaled) << "signal " << r.status;
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.screens.back().find("Goodbye."), std::string::npos);
  const CatalogueDump after = readCatalogue(home.file("temp.qvx"));
  EXPECT_TRUE(after.headerWhole);
  EXPECT_EQ(after.trailing, 0u);
  EXPECT_EQ(recordNames(after), std::vector<std::string>{"A.MP3"});
  EXPECT_TRUE(recordsPlausible(after, kNames));
  chmod(home.file("MUSIC/B.MP3").c_str(), 0644);
  chmod(home.file("MUSIC/ROCK/C.MP3").c_str(), 0644);
  EXPECT_EQ(checksums(files), sums);
}
