// The Windows program (quavrix.exe under Wine, started through
// QUAVRIX_PROGRAM) beside the POSIX one: one tree, one catalogue; and the
// player hand-off to a Winamp at the fixed path, at the 32-bit one, and to
// none. Run by the Windows build tree's tests; skipped elsewhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "pty_session.h"
#include "support/catalogue_dump.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// A frame, some audio bytes and an ID3v1 block whose title is `title`.
std::string songBytes(const std::string& title, size_t audio) {
  std::string tag = "TAG" + title;
  tag.resize(128, '\0');
  return bytes({0xFF, 0xFB, 0x90, 0x44}) + std::string(audio, '\x11') + tag;
}

// Names that need aliases, that share a basis, that differ from their
// aliases only in case, with blanks and beyond ASCII; hidden files and
// other files beside them.
void makeTree(const std::string& music) {
  for (const char* dir : {"", "/Rock Classics", "/jazz",
                          "/\xc3\x9c"
                          "ber Alles",
                          "/Rock Compilations"}) {
    fs::create_directories(music + dir);
  }
  const char* files[] = {
      "Long Song Name.mp3",
      "Long Song Other.MP3",
      "short.mp3",
      "UPPER.MP3",
      "Caf\xc3\xa9 del Mar.mp3",
      ".hidden.mp3",
      "notes.txt",
      "Rock Classics/01 First Song.mp3",
      "Rock Classics/02 Second Song.mp3",
      "jazz/take five.mp3",
      "\xc3\x9c"
      "ber Alles/\xc3\xa9t\xc3\xa9.mp3",
      "Rock Compilations/best.mp3",
  };
  size_t audio = 100;
  for (const char* f : files) {
    writeFile(music + "/" + f, songBytes(f, audio += 37));
  }
}

// Time and date words zeroed in every record, the rest as it is.
std::string withoutTimes(const CatalogueDump& cat) {
  std::string raw = cat.raw;
  const size_t records = raw.size() - cat.records.size() * kRecordSize;
  for (size_t i = 0; i < cat.records.size(); ++i) {
    raw.replace(records + i * kRecordSize + kTimeOffset, kTimeSize, kTimeSize,
                '\0');
  }
  return raw;
}

// Both programs build a catalogue of the same tree, from the same start
// directory. The tree's drive is the one other difference: Wine shows the
// host's root as Z:, where the POSIX program calls it C:.
TEST(CrossBuild, OneTreeGivesOneCatalogueApartFromTimes) {
  const std::string native = env("QUAVRIX_NATIVE");
  if (native.empty()) GTEST_SKIP() << "needs the POSIX and Windows programs";
  ScopedTempDir home;
  makeTree(home.file("music"));
  const std::string script = "1\nmusic\ny\n1\n2\n5\n";
  ChildSetup posix;
  posix.program = native;
  const RunResult p = runQuavrix(home.path(), script, 60, posix);
  ASSERT_FALSE(p.signaled);
  EXPECT_EQ(p.status, 0);
  const CatalogueDump pc = readCatalogue(home.file("temp.qvx"));
  fs::remove(home.file("temp.qvx"));
  const RunResult w = runQuavrix(home.path(), script, 60);
  ASSERT_FALSE(w.signaled);
  EXPECT_EQ(w.status, 0);
  const CatalogueDump wc = readCatalogue(home.file("temp.qvx"));

  ASSERT_TRUE(pc.exists);
  ASSERT_TRUE(wc.exists);
  ASSERT_EQ(pc.dirs.size(), 5u);  // base and four subdirectories
  EXPECT_EQ(pc.records.size(), 10u);
  const std::string drive = dosPathOf(home.path()).substr(0, 1);
  ASSERT_EQ(wc.dirs.at(0).substr(0, 1), drive);
  EXPECT_EQ(wc.dirs.at(0).substr(1), pc.dirs.at(0).substr(1));
  ASSERT_EQ(wc.records.size(), pc.records.size());
  std::string posixBytes = withoutTimes(pc);
  posixBytes[2] = drive[0];  // the base directory's drive letter
  EXPECT_EQ(withoutTimes(wc), posixBytes);

  // The screens are the same too, but for the drive letter of the paths.
  std::string posixOut = p.output;
  const std::string homeDir = dosPathOf(home.path()).substr(1);
  for (size_t at = 0; (at = posixOut.find(homeDir, at)) != std::string::npos;
       at += homeDir.size()) {
    posixOut[at - 1] = drive[0];
  }
  EXPECT_EQ(w.output, posixOut);
}

// In Wine's console on a terminal: a typed line is echoed by the console's
// line mode, a key at a key wait acts at once and is not echoed, and the
// terminal is as it was once the program has ended.
TEST(WindowsConsoleUnderWine, KeysWithoutEchoTypedLinesEchoed) {
  if (env("QUAVRIX_WINEPREFIX").empty()) {
    GTEST_SKIP() << "needs quavrix.exe under Wine";
  }
  ScopedTempDir home;
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.waitFor("Exit.", 30000));
  // Wine's console takes the terminal's keys raw once it runs; a line typed
  // before that would end in a line feed, which is not its ENTER.
  ASSERT_TRUE(s.waitForKeyMode(20000));
  s.type("3\r");
  // The reply is echoed before the next screen comes.
  ASSERT_TRUE(s.waitFor("3", 20000));
  ASSERT_TRUE(s.waitFor("continue...", 20000));
  s.type("q");  // no ENTER
  ASSERT_TRUE(s.waitFor("Exit.", 20000));
  // Nothing of the menu holds a "q": the key was not echoed.
  EXPECT_EQ(s.output().substr(s.output().find("continue...")).find('q'),
            std::string::npos);
  s.type("5\r");
  ASSERT_TRUE(s.waitFor("Goodbye.", 20000));
  bool signaled = false;
  EXPECT_EQ(s.wait(&signaled, 20000), 0);
  EXPECT_FALSE(signaled);
  EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
}

// Ctrl-C at a key wait ends the program at once, and the terminal is left
// as it was found.
TEST(WindowsConsoleUnderWine, CtrlCEndsAndPutsTheConsoleBack) {
  if (env("QUAVRIX_WINEPREFIX").empty()) {
    GTEST_SKIP() << "needs quavrix.exe under Wine";
  }
  ScopedTempDir home;
  PtySession s({quavrixPath()}, home.path());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.waitFor("Exit.", 30000));
  ASSERT_TRUE(s.waitForKeyMode(20000));
  s.type("3\r");
  ASSERT_TRUE(s.waitFor("continue...", 20000));
  s.type("\x03");
  bool signaled = false;
  EXPECT_NE(s.wait(&signaled, 20000), -1);  // it ended, by itself
  EXPECT_EQ(s.output().find("Goodbye."), std::string::npos);
  EXPECT_TRUE(sameSettings(s.settings(), s.initialSettings()));
}

// A host path as the Windows program names it: Wine's Z: is the host's root.
std::string windowsPath(const std::string& hostPath) {
  std::string path = "Z:" + hostPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The pieces of text that each end in `end`.
std::vector<std::string> splitEnded(const std::string& text, char end) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos;
       start = at + 1) {
    out.push_back(text.substr(start, at - start));
  }
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  return splitEnded(text, '\n');
}

// A catalogue of three songs, one named in Windows-1252, one beyond it,
// built by quavrix.exe and then moved under a folder whose name is beyond
// the ANSI code page too: "José Ω".
class WindowsCommandLine : public testing::Test {
 protected:
  void SetUp() override {
    if (env("QUAVRIX_WINEPREFIX").empty()) {
      GTEST_SKIP() << "needs quavrix.exe under Wine";
    }
    fs::create_directories(home_.file("music"));
    writeFile(home_.file("music/Caf\xc3\xa9 del Mar.mp3"),
              songBytes("Caf\xe9 del Mar", 400));
    writeFile(home_.file("music/\xce\xa9mega.mp3"), songBytes("Omega", 500));
    writeFile(home_.file("music/plain.mp3"), songBytes("Plain", 600));
    const RunResult r = runQuavrix(home_.path(), "1\nmusic\ny\n1\n2\n5\n", 60);
    ASSERT_EQ(r.status, 0);
    fs::create_directories(home_.file(kFolder));
    fs::rename(home_.file("temp.qvx"), home_.file(kFolder + "/rock.qvx"));
    catalogue_ = windowsPath(home_.file(kFolder + "/rock.qvx"));
  }

  struct Outcome {
    RunResult result;
    std::string errors;
  };
  Outcome run(std::vector<std::string> args) {
    ChildSetup setup;
    setup.args = std::move(args);
    setup.errorsFile = home_.file("stderr");
    Outcome o;
    o.result = runQuavrix(home_.path(), "", 60, setup);
    o.errors = readFile(setup.errorsFile);
    return o;
  }

  const std::string kFolder = "Jos\xc3\xa9 \xce\xa9";
  ScopedTempDir home_;
  std::string catalogue_;
};

// Arguments beyond the ANSI code page reach the program whole; the listing
// and an error naming such a path go to a pipe in UTF-8.
TEST_F(WindowsCommandLine, NonAsciiArgumentsListedToAPipe) {
  const Outcome listed = run({"--list", catalogue_});
  EXPECT_EQ(listed.result.status, 0);
  EXPECT_EQ(listed.errors, "");
  const std::vector<std::string> rows = lines(listed.result.output);
  ASSERT_EQ(rows.size(), 4u) << listed.result.output;
  EXPECT_NE(listed.result.output.find("\tCaf\xc3\xa9 del Mar\t"),
            std::string::npos);

  const std::string missing = windowsPath(home_.file(kFolder + "/gone.qvx"));
  const Outcome failed = run({"--list", missing});
  EXPECT_EQ(failed.result.status, 1);
  EXPECT_EQ(failed.result.output, "");
  EXPECT_NE(failed.errors.find(missing), std::string::npos) << failed.errors;
}

// To the console the same texts show as they are, not as UTF-8 bytes read in
// the console's code page ("Caf\xe2\x94\x9c\xe2\x8c\x90"); m3u is legacy text
// only for a file or pipe.
TEST_F(WindowsCommandLine, NonAsciiListedToTheConsole) {
  {
    PtySession s({quavrixPath(), "--list", catalogue_, "--format", "m3u"},
                 home_.path());
    ASSERT_TRUE(s.started());
    EXPECT_TRUE(s.waitFor(",Caf\xc3\xa9 del Mar", 30000)) << s.output();
    bool signaled = false;
    EXPECT_EQ(s.wait(&signaled, 30000), 0);
  }
  {
    PtySession s({quavrixPath(), "--list", "gone \xce\xa9.qvx"}, home_.path());
    ASSERT_TRUE(s.started());
    EXPECT_TRUE(s.waitFor("gone \xce\xa9.qvx: no such file", 30000))
        << s.output();
    bool signaled = false;
    EXPECT_EQ(s.wait(&signaled, 30000), 1);
  }
}

// m3u8 names every song by its long path in UTF-8; m3u is in the ANSI code
// page (Windows-1252 here), a path it cannot hold given as its 8.3 path.
TEST_F(WindowsCommandLine, M3uInTheAnsiCodePageM3u8InUtf8) {
  const Outcome utf8 = run({"--list", catalogue_, "--format", "m3u8"});
  ASSERT_EQ(utf8.result.status, 0);
  const std::string music = windowsPath(home_.file("music")) + "\\";
  const std::vector<std::string> u = lines(utf8.result.output);
  ASSERT_EQ(u.size(), 7u) << utf8.result.output;
  EXPECT_EQ(u[0], "#EXTM3U");
  std::vector<std::string> paths = {u[2], u[4], u[6]};
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{music + "Caf\xc3\xa9 del Mar.mp3",
                                             music + "plain.mp3",
                                             music + "\xce\xa9mega.mp3"}));

  const Outcome ansi = run({"--list", catalogue_, "--format", "m3u"});
  ASSERT_EQ(ansi.result.status, 0);
  const std::vector<std::string> a = lines(ansi.result.output);
  ASSERT_EQ(a.size(), u.size()) << ansi.result.output;
  for (size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(u[k]);
    if (u[k] == music + "\xce\xa9mega.mp3") {
      EXPECT_NE(a[k].find('~'), std::string::npos) << a[k];
      for (char c : a[k]) EXPECT_GE(c, 0) << a[k];
    } else {
      std::string cp1252 = u[k];
      for (size_t at; (at = cp1252.find("\xc3\xa9")) != std::string::npos;) {
        cp1252.replace(at, 2, "\xe9");
      }
      EXPECT_EQ(a[k], cp1252);
    }
  }
}

// "/?" is how Windows asks a program for its help.
TEST_F(WindowsCommandLine, SlashQuestionMarkIsHelp) {
  const Outcome help = run({"--help"});
  const Outcome slash = run({"/?"});
  EXPECT_EQ(slash.result.status, 0);
  EXPECT_EQ(slash.errors, "");
  EXPECT_TRUE(help.result.output.starts_with("Usage: quavrix\n"));
  EXPECT_EQ(slash.result.output, help.result.output);
}

// A file's time is the local time by the rules in force on its date, as
// the POSIX program has it: New York's DST began on the first Sunday of
// April and ended on the last Sunday of October until 2007.
TEST(WindowsFileTimes, ByTheRulesOfTheirOwnYear) {
  const std::string native = env("QUAVRIX_NATIVE");
  if (native.empty()) GTEST_SKIP() << "needs the POSIX and Windows programs";
  ScopedTempDir home;
  fs::create_directories(home.file("music"));
  const struct {
    const char* name;
    time_t utc;
    const char* local;
  } cases[] = {
      {"a2000mar.mp3", 953553600, "2000-03-20T07:00:00"},   // 12:00 UTC
      {"b2006oct.mp3", 1162296000, "2006-10-31T07:00:00"},  // 12:00 UTC
      {"c2006jul.mp3", 1151755200, "2006-07-01T08:00:00"},  // 12:00 UTC
      {"d2020mar.mp3", 1584705600, "2020-03-20T08:00:00"},  // 12:00 UTC
  };
  for (const auto& c : cases) {
    const std::string path = home.file(std::string("music/") + c.name);
    writeFile(path, songBytes(c.name, 300));
    const timespec times[2] = {{c.utc, 0}, {c.utc, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  // file and time of each song, in catalogue order
  auto timesBy = [&](const std::string& program) {
    ChildSetup setup;
    setup.program = program;
    setup.env = {"TZ=America/New_York"};
    fs::remove(home.file("temp.qvx"));
    EXPECT_EQ(
        runQuavrix(home.path(), "1\nmusic\ny\n1\n2\n5\n", 60, setup).status, 0);
    setup.args = {"--list", "temp.qvx"};
    const std::vector<std::string> rows =
        lines(runQuavrix(home.path(), "", 60, setup).output);
    std::vector<std::string> out;
    if (rows.empty()) return out;
    // The columns by the header's names.
    const std::vector<std::string> names = splitEnded(rows[0] + '\t', '\t');
    const size_t file =
        std::find(names.begin(), names.end(), "file") - names.begin();
    const size_t time =
        std::find(names.begin(), names.end(), "time") - names.begin();
    for (size_t k = 1; k < rows.size(); ++k) {
      const std::vector<std::string> f = splitEnded(rows[k] + '\t', '\t');
      if (file < f.size() && time < f.size()) {
        out.push_back(f[file] + " " + f[time]);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    expected.push_back(std::string(c.name) + " " + c.local);
  }
  const std::vector<std::string> posix = timesBy(native);
  EXPECT_EQ(posix, expected);
  EXPECT_EQ(timesBy(""), posix);
}

// The Wine prefix the Windows program runs in, and a Winamp stand-in that
// records its command line in "winamp.exe.txt" beside itself.
class WindowsPlayer : public testing::Test {
 protected:
  void SetUp() override {
    prefix_ = env("QUAVRIX_WINEPREFIX");
    recorder_ = env("QUAVRIX_FAKE_WINAMP");
    if (prefix_.empty() || recorder_.empty()) {
      GTEST_SKIP() << "needs quavrix.exe under Wine";
    }
    fixed_ = prefix_ + "/drive_c/Progra~1/Winamp";
    programFiles_ = prefix_ + "/drive_c/Program Files/Winamp";
    x86_ = prefix_ + "/drive_c/Program Files (x86)/Winamp";
    registered_ = prefix_ + "/drive_c/quavrix-apps";
    removePlayers();
    // One song, in a directory with a blank, its name beyond ASCII.
    fs::create_directories(home_.file("My Music"));
    writeFile(home_.file("My Music/Caf\xc3\xa9 del Mar.mp3"),
              songBytes("Cafe", 400));
    const RunResult r =
        runQuavrix(home_.path(), "1\nMYMUSI~1\ny\n2\n2\n5\n", 60);
    ASSERT_EQ(r.status, 0);
    // The long path, as Windows has it: Wine's Z: is the host's root.
    song_ = "Z:" + home_.file("My Music/Caf\xc3\xa9 del Mar.mp3");
    for (char& c : song_) {
      if (c == '/') c = '\\';
    }
  }
  void TearDown() override { removePlayers(); }

  void removePlayers() {
    std::error_code ignored;
    fs::remove_all(prefix_ + "/drive_c/Progra~1", ignored);
    fs::remove_all(programFiles_, ignored);
    fs::remove_all(x86_, ignored);
    fs::remove_all(registered_, ignored);
  }

  // Runs Wine's reg with the arguments (quoted for the shell).
  bool reg(const std::string& args) {
    const std::string run = env("QUAVRIX_WINE_RUN");
    return !run.empty() &&
           std::system(
               ("'" + run + "' reg " + args + " >/dev/null 2>&1").c_str()) == 0;
  }

  void installAt(const std::string& dir) {
    fs::create_directories(dir);
    fs::copy_file(recorder_, dir + "/winamp.exe",
                  fs::copy_options::overwrite_existing);
  }

  // Plays and queues the one song from its detail screen.
  RunResult playAndQueue(const std::string& keys = "zcx") {
    RunResult r = runQuavrix(home_.path(), "3\nd1\n" + keys + "m5\n", 60);
    EXPECT_FALSE(r.signaled);
    EXPECT_EQ(r.status, 0);
    return r;
  }

  std::string prefix_, recorder_, fixed_, programFiles_, x86_, registered_,
      song_;
  ScopedTempDir home_;
};

TEST_F(WindowsPlayer, WinampAtTheFixedPathGetsTheLongPathWhole) {
  installAt(fixed_);
  installAt(x86_);  // not used while the fixed path has one
  playAndQueue();
  const std::string exe = "C:\\Progra~1\\Winamp\\winamp.exe";
  EXPECT_EQ(readFile(fixed_ + "/winamp.exe.txt"),
            "\"" + exe + "\" \"" + song_ + "\"\n" + exe + "\n" + song_ + "\n" +
                "\"" + exe + "\" /add \"" + song_ + "\"\n" + exe + "\n/add\n" +
                song_ + "\n");
  EXPECT_FALSE(fileExists(x86_ + "/winamp.exe.txt"));
}

TEST_F(WindowsPlayer, ElseTheThirtyTwoBitWinamp) {
  installAt(x86_);
  playAndQueue();
  const std::string exe = "C:\\Program Files (x86)\\Winamp\\winamp.exe";
  EXPECT_EQ(readFile(x86_ + "/winamp.exe.txt"),
            "\"" + exe + "\" \"" + song_ + "\"\n" + exe + "\n" + song_ + "\n" +
                "\"" + exe + "\" /add \"" + song_ + "\"\n" + exe + "\n/add\n" +
                song_ + "\n");
}

// Without the fixed path: Winamp where its installer puts it, 64-bit before
// 32-bit, and else where App Paths registers winamp.exe, for the machine or
// per user, the path in quotes or with a variable in it.
TEST_F(WindowsPlayer, EachPlaceInItsTurn) {
  const std::string appPaths =
      "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\winamp.exe";
  const std::string other = "C:\\quavrix-apps\\Winamp\\winamp.exe";
  const struct Case {
    const char* what;
    std::vector<std::string> dirs;  // where a winamp.exe is put
    std::string root;               // of the App Paths entry made
    std::string exe;                // the one started
  } cases[] = {
      {"Program Files",
       {programFiles_, x86_, registered_ + "/Winamp"},
       "HKLM",
       "C:\\Program Files\\Winamp\\winamp.exe"},
      {"Program Files (x86)",
       {x86_, registered_ + "/Winamp"},
       "HKLM",
       "C:\\Program Files (x86)\\Winamp\\winamp.exe"},
      {"App Paths, machine", {registered_ + "/Winamp"}, "HKLM", other},
      {"App Paths, user", {registered_ + "/Winamp"}, "HKCU", other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    removePlayers();
    for (const std::string& dir : c.dirs) installAt(dir);
    const std::string key = "'" + c.root + "\\" + appPaths + "'";
    // Quoted for the machine, a variable for the user.
    const std::string value =
        c.root == "HKCU"
            ? "/t REG_EXPAND_SZ /d '%SystemDrive%\\quavrix-apps\\Winamp\\"
              "winamp.exe'"
            : "/d '\"" + other + "\"'";
    ASSERT_TRUE(reg("add " + key + " /ve " + value + " /f"));
    playAndQueue("cx");
    reg("delete " + key + " /f");
    const std::string started = c.exe == other ? registered_ + "/Winamp"
                                : c.exe.find("(x86)") != std::string::npos
                                    ? x86_
                                    : programFiles_;
    EXPECT_EQ(readFile(started + "/winamp.exe.txt"),
              "\"" + c.exe + "\" /add \"" + song_ + "\"\n" + c.exe +
                  "\n/add\n" + song_ + "\n");
    for (const std::string& dir : c.dirs) {
      if (dir != started) {
        EXPECT_FALSE(fileExists(dir + "/winamp.exe.txt")) << dir;
      }
    }
  }
}

// A Winamp that cannot be run is named, where it was found, below the key
// bar; the screen is then drawn again.
TEST_F(WindowsPlayer, AWinampThatCannotRunIsNamed) {
  fs::create_directories(programFiles_);
  writeFile(programFiles_ + "/winamp.exe", "not a program\n");
  const RunResult r = playAndQueue("zqx");
  std::vector<std::string> details;
  for (const std::string& s : r.screens) {
    if (s.find("\t\tDOS filename:") != std::string::npos) details.push_back(s);
  }
  ASSERT_EQ(details.size(), 2u);
  EXPECT_TRUE(details[0].ends_with(
      "\n\t\tThe player could not be started: C:\\Program Files\\Winamp\\"
      "winamp.exe cannot be run. Press any key."))
      << details[0];
}

// No Winamp: queueing says that it needs Winamp and waits for a key; the
// screen is then drawn again.
TEST_F(WindowsPlayer, WithoutWinampQueueingSaysSo) {
  const RunResult r = playAndQueue("cqx");
  std::vector<std::string> details;
  for (const std::string& s : r.screens) {
    if (s.find("\t\tDOS filename:") != std::string::npos) details.push_back(s);
  }
  ASSERT_EQ(details.size(), 2u);
  EXPECT_TRUE(details[0].ends_with(
      "\n\t\t<-p   x h z c   n->"
      "\n\n\t\tQueueing needs Winamp, which is not installed. Press any key."))
      << details[0];
  EXPECT_TRUE(details[1].ends_with("\n\t\t<-p   x h z c   n->"));
}

// No Winamp: playing opens the song in the program associated with .mp3
// files (here the stand-in again, made the opener in the prefix's registry;
// Wine reads associations from the machine's classes) and waits for it.
TEST_F(WindowsPlayer, WithoutWinampPlayingOpensTheSongsProgram) {
  const std::string run = env("QUAVRIX_WINE_RUN");
  if (run.empty()) GTEST_SKIP() << "needs the Wine wrapper";
  const std::string openerDir = prefix_ + "/drive_c/quavrix-test";
  fs::create_directories(openerDir);
  fs::copy_file(recorder_, openerDir + "/open.exe",
                fs::copy_options::overwrite_existing);
  const std::string kind = "HKLM\\Software\\Classes\\QuavrixTestSong";
  const std::string ext = "HKLM\\Software\\Classes\\.mp3";
  const std::string reg = "'" + run + "' reg ";
  ASSERT_EQ(std::system((reg + "add '" + ext +
                         "' /ve /d QuavrixTestSong /f >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_EQ(std::system((reg + "add '" + kind +
                         "\\shell\\open\\command' /ve /d "
                         "'\"C:\\quavrix-test\\open.exe\" \"%1\"' /f "
                         ">/dev/null 2>&1")
                            .c_str()),
            0);
  playAndQueue("zx");
  std::system((reg + "delete '" + ext + "' /f >/dev/null 2>&1").c_str());
  std::system((reg + "delete '" + kind + "' /f >/dev/null 2>&1").c_str());
  const std::string recorded = readFile(openerDir + "/open.exe.txt");
  std::error_code ignored;
  fs::remove_all(openerDir, ignored);
  EXPECT_EQ(recorded, "\"C:\\quavrix-test\\open.exe\" \"" + song_ + "\"\n" +
                          "C:\\quavrix-test\\open.exe\n" + song_ + "\n");
}

}  // namespace
