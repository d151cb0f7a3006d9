// The Windows program (quavrix.exe under Wine, started through
// QUAVRIX_PROGRAM) beside the POSIX one: one tree, one catalogue; and the
// player hand-off to a Winamp at the fixed path, at the 32-bit one, and to
// none. Run by the Windows build tree's tests; skipped elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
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
    x86_ = prefix_ + "/drive_c/Program Files (x86)/Winamp";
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
    fs::remove_all(x86_, ignored);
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

  std::string prefix_, recorder_, fixed_, x86_, song_;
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
