// Faults from outside, end to end: a start directory the program may not
// write, a disk that fills during the build run and during the export,
// files and directories that go away between choosing and building, and
// files the user may not read. Whatever happens the program must go on, end
// with status 0, say what went wrong, and leave only valid catalogues and
// no partial export.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "robust_tree.h"
#include "support/command.h"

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

const char kUnreachable[] =
    "nobody cannot enter the test's directory (TMPDIR lies in a private "
    "folder)";

}  // namespace

// A start directory whose path leaves no room for "/temp.qvx" within the
// longest path the system opens (4,095 bytes on Linux), just so or far
// beyond: refused at once with the reason, before any menu, and nothing is
// written; a little shorter, and the catalogue is kept there.
TEST(Faults, AStartDirectoryPathTooLongForTheCatalogueIsRefusedAtOnce) {
  ScopedTempDir top;
  ASSERT_EQ(mkdir(top.file("m").c_str(), 0755), 0);
  writeFile(top.file("m/A.MP3"), mp3Bytes("Title", "Artist", 2));
  const std::string music = dosPath(top.file("m"));
  char* here = getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  const std::string back = here;
  std::free(here);
  const std::string level(200, 'd');
  const struct {
    size_t length;  // of the start directory's path
    bool refused;
    const char* told;  // the length, where the disk can tell it
  } kCases[] = {
      {4060, false, ""}, {4090, true, " (4090 bytes)"}, {4300, true, ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    // Made and entered one level at a time: no call takes the whole path.
    ASSERT_EQ(chdir(top.path().c_str()), 0);
    size_t length = top.path().size();
    auto enter = [&length](const std::string& name) {
      mkdir(name.c_str(), 0755);
      length += 1 + name.size();
      return chdir(name.c_str()) == 0;
    };
    while (length + 1 + level.size() < c.length) ASSERT_TRUE(enter(level));
    ASSERT_TRUE(enter(std::string(c.length - length - 1, 'e')));
    ASSERT_EQ(length, c.length);
    // The music lies elsewhere, under a path the prompt takes.
    const std::string said = commandOutput(
        "printf '1\\n%s\\ny\\n2\\n2\\n \\n5\\n' '" + music + "' | '" +
        quavrixPath() + "' 2>&1 >out; echo \"status $?\"; ls");
    ASSERT_EQ(chdir(back.c_str()), 0);
    if (c.refused) {
      EXPECT_EQ(said, "quavrix: the start directory's path" +
                          std::string(c.told) +
                          " leaves no room for the working catalogue "
                          "temp.qvx within the 4095 bytes the system opens a "
                          "file by; start Quavrix in a directory with a "
                          "shorter path\nstatus 1\nout\n");
    } else {
      EXPECT_EQ(said, "status 0\nout\ntemp.qvx\n");
    }
  }
  // Too deep for a removal by the whole path.
  commandOutput("rm -rf '" + top.path() + "'/" + level);
}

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
    if (unreachableForNobody(r, setup)) GTEST_SKIP() << kUnreachable;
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

// The file-size limit (ulimit -f) with SIGXFSZ at its default action, as a
// shell leaves it: the program is not killed, says which failure it met,
// keeps the catalogue it had and leaves no part file.
TEST(Faults, DiskFillsDuringTheBuildRun) {
  struct Case {
    int64_t limit;      // bytes any file may grow to; beyond the header below
    bool header;        // the limit counts from the header's end
    bool oldCatalogue;  // a whole catalogue from an earlier run is there
    bool fails;
  };
  const Case cases[] = {
      {5, false, false, true},
      {0, true, false, true},
      {2 * kRecordSize + 50, true, false, true},
      {2 * kRecordSize + 50, true, true, true},
      {5 * kRecordSize, true, false, false},  // just fits
  };
  for (const Case& c : cases) {
    ScopedTempDir home;
    const int64_t limit =
        c.limit +
        (c.header ? static_cast<int64_t>(headerSize(home.path())) : 0);
    SCOPED_TRACE("limit " + std::to_string(limit) +
                 (c.oldCatalogue ? ", an old catalogue" : ""));
    const auto files = makeMusicTree(home.path());
    const auto sums = checksums(files);
    std::string before;
    if (c.oldCatalogue) {
      // Built over MUSIC alone: two records, within the limit.
      ASSERT_EQ(runQuavrix(home.path(), "1\nMUSIC\ny\n2\n2\n5\n").status, 0);
      before = readFile(home.file("temp.qvx"));
      ASSERT_EQ(readCatalogue(home.file("temp.qvx")).records.size(), 2u);
    }
    ChildSetup setup;
    setup.fileSizeLimit = limit;
    const RunResult r =
        runQuavrixWith(home.path(), kChooseAndBuild + "3\nm5\n", setup);
    ASSERT_FALSE(r.signaled) << "signal " << r.status;
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.screens.back().find("Goodbye."), std::string::npos);
    EXPECT_EQ(reportsWriteFailure(r), c.fails);
    if (c.fails) {
      EXPECT_TRUE(contains(r, "the file-size limit was reached")) << r.output;
      EXPECT_TRUE(contains(r, "The catalogue is as it was before this run."));
      EXPECT_EQ(readFile(home.file("temp.qvx")), before);
      EXPECT_EQ(fileExists(home.file("temp.qvx")), c.oldCatalogue);
    } else {
      const CatalogueDump after = readCatalogue(home.file("temp.qvx"));
      EXPECT_TRUE(after.headerWhole);
      EXPECT_EQ(after.records.size(), 5u);
      EXPECT_TRUE(recordsPlausible(after, kNames));
    }
    EXPECT_FALSE(fileExists(home.file("temp.$$$")));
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
    // The limit stands in for a full disk, and is named for what it is.
    EXPECT_TRUE(contains(r, "the file-size limit was reached")) << r.output;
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
    const char* summary;  // the line that sums the run up
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"a file and a subdirectory",
       {"MUSIC/JAZZ/D.MP3", "MUSIC/ROCK/C.MP3", "MUSIC/ROCK"},
       "Cannot enter ROCK",
       "3 songs catalogued, 2 directories searched, 0 files could not be read.",
       {"A.MP3", "B.MP3", "E.MP3"}},
      {"every file",
       {"MUSIC/A.MP3", "MUSIC/B.MP3", "MUSIC/ROCK/C.MP3", "MUSIC/JAZZ/D.MP3",
        "MUSIC/JAZZ/E.MP3"},
       "No mp3 files found",
       "0 songs catalogued, 3 directories searched, 0 files could not be read.",
       {}},
      {"the base directory",
       {"MUSIC/A.MP3", "MUSIC/B.MP3", "MUSIC/ROCK/C.MP3", "MUSIC/ROCK",
        "MUSIC/JAZZ/D.MP3", "MUSIC/JAZZ/E.MP3", "MUSIC/JAZZ", "MUSIC"},
       "nothing was searched",
       "0 songs catalogued, 0 directories searched, 0 files could not be read.",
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
    // On a terminal every run ends with its sums and waits for a key before
    // the menu clears them; one that met trouble says so above them, and
    // waits only the once.
    ASSERT_TRUE(s.waitFor(std::string("\t") + c.summary + "\r\n"));
    ASSERT_TRUE(s.waitFor("Press any key to return to the main menu."));
    EXPECT_EQ(s.output().find("Press any key to continue"), std::string::npos);
    // No folder below holds a song: nothing to point to.
    EXPECT_EQ(s.output().find("No song was found here"), std::string::npos);
    s.type(" ");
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
  // JAZZ may be entered but not listed, POP neither entered nor listed;
  // ROCK's file may not be opened.
  chmod(home.file("MUSIC/JAZZ").c_str(), 0111);
  ASSERT_EQ(mkdir(home.file("MUSIC/POP").c_str(), 0), 0);
  chmod(home.file("MUSIC/ROCK/C.MP3").c_str(), 0200);
  ChildSetup setup;
  setup.asNobody = runningAsRoot();
  const RunResult r =
      runQuavrixWith(home.path(), kChooseAndBuild + "3\nm5\n", setup);
  chmod(home.file("MUSIC/JAZZ").c_str(), 0755);
  chmod(home.file("MUSIC/POP").c_str(), 0755);
  if (unreachableForNobody(r, setup)) GTEST_SKIP() << kUnreachable;
  ASSERT_FALSE(r.signaled) << "signal " << r.status;
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.screens.back().find("Goodbye."), std::string::npos);
  // Nothing vanishes without a word: one line a directory, after the counts
  // (which are those of the records), and a key is awaited.
  const std::string music = dosPath(home.path()) + "\\MUSIC";
  std::string runScreen;
  for (const std::string& s : r.screens) {
    if (s.find("Number of files processed") != std::string::npos) runScreen = s;
  }
  EXPECT_NE(runScreen.find("Found 0 files in JAZZ\n"), std::string::npos)
      << runScreen;
  EXPECT_NE(runScreen.find("Found 0 files in ROCK\n"), std::string::npos);
  EXPECT_EQ(runScreen.find("No mp3 files found"), std::string::npos)
      << "an unlistable directory is not an empty one";
  for (const std::string& line :
       {"\tCould not read 1 file in " + music +
            " (B.MP3): permission denied.\n",
        std::string("\tCould not read 1 file in ROCK (C.MP3): permission "
                    "denied.\n"),
        std::string("\tCould not list the files in JAZZ: permission "
                    "denied.\n"),
        std::string("\tCould not list the files in POP: permission "
                    "denied.\n")}) {
    EXPECT_NE(runScreen.find(line), std::string::npos) << line << runScreen;
  }
  EXPECT_NE(runScreen.find("Press any key to continue"), std::string::npos);
  const CatalogueDump after = readCatalogue(home.file("temp.qvx"));
  EXPECT_TRUE(after.headerWhole);
  EXPECT_EQ(after.trailing, 0u);
  EXPECT_EQ(recordNames(after), std::vector<std::string>{"A.MP3"});
  EXPECT_TRUE(recordsPlausible(after, kNames));
  chmod(home.file("MUSIC/B.MP3").c_str(), 0644);
  chmod(home.file("MUSIC/ROCK/C.MP3").c_str(), 0644);
  EXPECT_EQ(checksums(files), sums);
}

// A temp.qvx planted as a link to a file of the user's own, in a start
// directory where the user may not remove it (sticky, like /tmp) or may not
// write at all: the link's target is never opened, and the run says the
// catalogue cannot be written.
TEST(Faults, PlantedCatalogueLinkIsNeverFollowed) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to plant another's link";
  for (mode_t dirMode : {01777, 0755}) {
    SCOPED_TRACE(dirMode == 01777 ? "sticky start directory"
                                  : "start directory not writable");
    ScopedTempDir home;
    const auto files = makeMusicTree(home.path());
    chmod(home.file("MUSIC").c_str(), 0755);
    // The victim: a file that nobody owns and may write.
    mkdir(home.file("OWN").c_str(), 0755);
    chown(home.file("OWN").c_str(), 65534, 65534);
    writeFile(home.file("OWN/PRECIOUS.TXT"), "nobody's own data");
    chown(home.file("OWN/PRECIOUS.TXT").c_str(), 65534, 65534);
    ASSERT_EQ(symlink(home.file("OWN/PRECIOUS.TXT").c_str(),
                      home.file("temp.qvx").c_str()),
              0);
    chmod(home.path().c_str(), dirMode);
    ChildSetup setup;
    setup.asNobody = true;
    const RunResult r =
        runQuavrixWith(home.path(), kChooseAndBuild + "5\n", setup);
    chmod(home.path().c_str(), 0755);
    if (unreachableForNobody(r, setup)) GTEST_SKIP() << kUnreachable;
    ASSERT_FALSE(r.signaled) << "signal " << r.status;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(home.file("OWN/PRECIOUS.TXT")), "nobody's own data");
    EXPECT_TRUE(contains(r, "cannot be written: permission denied"))
        << r.output;
    struct stat st;
    ASSERT_EQ(lstat(home.file("temp.qvx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is another user's";
    EXPECT_FALSE(fileExists(home.file("temp.$$$")));
  }
}

// A reader beside a build run (an export from a second instance) sees the
// old catalogue whole until the new one is renamed into place; a run ended
// by a signal keeps the old one and leaves no part file.
TEST(Faults, AReaderBesideABuildSeesAWholeCatalogue) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(runQuavrix(home.path(), kChooseAndBuild + "5\n").status, 0);
  const std::string before = readFile(home.file("temp.qvx"));
  addLongFile(home.path());  // the next run does not end by itself
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(s.started());
  chooseMusicOnTerminal(&s);
  s.type("2\r");
  for (int i = 0; i < 2000 && !fileExists(home.file("temp.$$$")); ++i) {
    usleep(5000);
  }
  ASSERT_TRUE(fileExists(home.file("temp.$$$"))) << "the run did not start";
  EXPECT_EQ(readFile(home.file("temp.qvx")), before);
  const RunResult copy = runQuavrix(home.path(), "4\nBESIDE\n \n5\n");
  EXPECT_TRUE(contains(copy, "copied to \"BESIDE.QVX\""));
  EXPECT_EQ(readFile(home.file("BESIDE.QVX")), before);
  EXPECT_EQ(s.output().find("files in ROCK"), std::string::npos)
      << "the run ended before the reader came";
  s.sendSignal(SIGTERM);
  bool signaled = false;
  EXPECT_EQ(s.wait(&signaled), SIGTERM);
  EXPECT_EQ(readFile(home.file("temp.qvx")), before);
  EXPECT_FALSE(fileExists(home.file("temp.$$$")));
}

// With hardly a file descriptor left, directories cannot be listed and
// files not opened: each directory says so, in place of "Found 0 files"
// alone.
TEST(Faults, FewFileDescriptorsAreSaidSo) {
#ifdef QUAVRIX_SANITIZED
  // UBSan's vptr check proves a vtable readable by writing it into a pipe:
  // with no two descriptors free it fails, and every check it then makes
  // reports an invalid vptr and ends the program (the first is at the first
  // directory listing). The program's own conduct is tested in the plain
  // build.
  GTEST_SKIP() << "UBSan's vptr check needs a pipe, which this limit denies";
#endif
  ScopedTempDir home;
  makeMusicTree(home.path());
  ChildSetup setup;
  setup.openFileLimit = 5;
  const RunResult r =
      runQuavrixWith(home.path(), kChooseAndBuild + "5\n", setup);
  ASSERT_FALSE(r.signaled) << "signal " << r.status;
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r, "too many files are open")) << r.output;
  EXPECT_TRUE(contains(r, "Press any key to continue"));
  const CatalogueDump after = readCatalogue(home.file("temp.qvx"));
  size_t counted = 0;  // the counts shown add up to the records written
  for (size_t at = 0; (at = r.output.find("Found ", at)) != std::string::npos;
       ++at) {
    size_t digits = 0;
    const size_t n = std::stoul(r.output.substr(at + 6), &digits);
    if (r.output.compare(at + 6 + digits, 10, " files in ") == 0) counted += n;
  }
  const size_t base = r.output.find("Number of files processed in ");
  ASSERT_NE(base, std::string::npos);
  counted += std::stoul(r.output.substr(r.output.find(": ", base) + 2));
  EXPECT_EQ(counted, after.records.size());
}

// A song that is a link into /proc: a kernel's view of the program itself
// (its environment) is never read into the catalogue.
TEST(Faults, PseudoFileSystemSongsAreNeverRead) {
  ScopedTempDir home;
  makeMusicTree(home.path());
  ASSERT_EQ(symlink("/proc/self/environ", home.file("MUSIC/ENV.MP3").c_str()),
            0);
  ASSERT_EQ(symlink("/sys/kernel/mm/transparent_hugepage/enabled",
                    home.file("MUSIC/SYS.MP3").c_str()),
            0);
  ChildSetup setup;
  setup.env = {"SECRET_TOKEN=hunter2-do-not-show"};
  const RunResult r =
      runQuavrixWith(home.path(), kChooseAndBuild + "3\nm5\n", setup);
  ASSERT_FALSE(r.signaled) << "signal " << r.status;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(home.file("temp.qvx")).find("SECRET_TOKEN"),
            std::string::npos);
  EXPECT_FALSE(contains(r, "hunter2"));
  EXPECT_EQ(readFile(home.file("temp.qvx")).find("always"), std::string::npos);
  EXPECT_TRUE(recordsPlausible(readCatalogue(home.file("temp.qvx")), kNames));
}

// A checkout inside a private folder (mode 0700): a test that runs the
// program as another user runs a copy that user can reach.
TEST(Faults, RunsAsNobodyFromAPrivateCheckout) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to run as nobody";
  ScopedTempDir privateDir;  // 0700, like a mktemp -d folder
  ScopedTempDir home;
  makeMusicTree(home.path());
  chmod(home.path().c_str(), 0777);
  writeFile(privateDir.file("quavrix"), readFile(quavrixPath()));
  chmod(privateDir.file("quavrix").c_str(), 0755);
  ChildSetup setup;
  setup.asNobody = true;
  setup.program = privateDir.file("quavrix");
  const RunResult r =
      runQuavrixWith(home.path(), kChooseAndBuild + "5\n", setup);
  ASSERT_FALSE(r.signaled) << "signal " << r.status;
  EXPECT_EQ(r.status, 0) << "nobody could not run the program";
  EXPECT_EQ(readCatalogue(home.file("temp.qvx")).records.size(), 5u);
}

// Out of memory (ulimit -v) while a directory of 50,000 files is listed: said
// on the screen, back to the menu, the farewell at the end, no file written.
// The smallest address-space limit, to 256 KiB, under which the program
// chooses a directory of one file and ends: what it maps to start and run,
// whatever its build links in. 0 when even 256 MiB is not enough.
int64_t smallestWorkingLimit(const ScopedTempDir& home) {
  const auto works = [&](int64_t limit) {
    ChildSetup setup;
    setup.addressSpaceLimit = limit;
    const RunResult r =
        runQuavrixWith(home.path(), "1\nSMALL\ny\n \n2\n5\n", setup);
    return !r.signaled && r.status == 0 && !contains(r, "not enough memory") &&
           !r.screens.empty() && r.screens.back() == kFarewellScreen;
  };
  int64_t low = 0, high = int64_t{256} << 20;
  if (!works(high)) return 0;
  while (high - low > (256 << 10)) {
    const int64_t middle = low + (high - low) / 2;
    (works(middle) ? high : low) = middle;
  }
  return high;
}

TEST(Faults, OutOfMemoryReturnsToTheMenu) {
#ifdef QUAVRIX_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  ScopedTempDir home;
  ASSERT_EQ(mkdir(home.file("SMALL").c_str(), 0755), 0);
  close(open(home.file("SMALL/a long file name number 0.mp3").c_str(),
             O_CREAT | O_WRONLY, 0644));
  ASSERT_EQ(mkdir(home.file("BIG").c_str(), 0755), 0);
  for (int i = 0; i < 50000; ++i) {
    const std::string name =
        home.file("BIG/a long file name number " + std::to_string(i) + ".mp3");
    close(open(name.c_str(), O_CREAT | O_WRONLY, 0644));
  }
  // 2 MiB above what a small directory needs: the table of 50,000 long names
  // needs several times that, however lean the rest of the program gets.
  const int64_t enough = smallestWorkingLimit(home);
  ASSERT_GT(enough, 0);
  ChildSetup setup;
  setup.addressSpaceLimit = enough + (2 << 20);
  const RunResult r =
      runQuavrixWith(home.path(), "1\nBIG\ny\n \n2\n5\n", setup);
  ASSERT_FALSE(r.signaled) << "signal " << r.status;
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r,
                       "There was not enough memory: the command was "
                       "stopped."))
      << r.output;
  EXPECT_EQ(r.screens.back(), kFarewellScreen);
  EXPECT_FALSE(fileExists(home.file("temp.qvx")));
  EXPECT_FALSE(fileExists(home.file("temp.$$$")));
}
