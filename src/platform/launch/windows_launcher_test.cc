/*
 * Checks the Windows launcher from two sides: appendQuoted alone, by letting the system split what
 * it built, and whole launches of a recorder program copied into a temporary directory. The
 * launches name programs and songs by their 8.3-style aliases, and the recorder's output shows
 * both the raw command line and the arguments split from it. Failed launches must leave no such
 * output.
 */
#include "platform/launch/windows_launcher.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disk/windows_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "platform/windows_unicode.h"

namespace {

namespace fs = std::filesystem;

// Goes through wide characters because a narrow fs::path on Windows is read in the ANSI code page,
// which would garble UTF-8 names.
fs::path hostPathOf(const std::string& utf8) {
  return fs::path(wideFromUtf8(utf8));
}

// The arguments as CommandLineToArgvW splits a command line.
std::vector<std::wstring> split(const std::wstring& commandLine) {
  // The pointers and strings come in one block, so a single LocalFree releases them once they are
  // copied.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &argc);
  std::vector<std::wstring> args(argv, argv + argc);
  LocalFree(argv);
  return args;
}

TEST(AppendQuoted, EachArgumentComesBackWhole) {
  // Two backslashes at the end become four before the closing quote; a backslash followed by a
  // quote becomes three backslashes and the quote. The first entry is a plain path because
  // CommandLineToArgvW reads argument 0 by simpler rules.
  const std::vector<std::wstring> args = {
      L"C:\\Progra~1\\Winamp\\winamp.exe",
      L"C:\\My Music\\01 First Song.mp3",
      L"",
      L"ends in a backslash\\",
      L"two\\\\",
      L"a \"quoted\" word",
      L"back\\\"slash quote",
      L"Caf\u00e9 \u00e0 la carte",
  };
  std::wstring commandLine;
  for (const std::wstring& arg : args) {
    if (!commandLine.empty()) commandLine += L' ';
    appendQuoted(arg, &commandLine);
  }
  EXPECT_EQ(split(commandLine), args);
}

class WindowsLauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(hostPathOf(tmp_.file("My Tools")));
    fs::create_directories(hostPathOf(tmp_.file("My Music")));
    std::ofstream(hostPathOf(tmp_.file("My Music/Caf\xc3\xa9 del Mar.mp3")))
        << "x";
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The copy's name holds a blank, so starting it also tests the quoting of the program's path.
    fs::copy_file(fs::path(self).parent_path() / WINDOWS_ARG_RECORDER,
                  hostPathOf(tmp_.file("My Tools/Record Args.exe")));
  }

  std::vector<std::string> recorded() {
    std::ifstream in(hostPathOf(tmp_.file("My Tools/Record Args.exe.txt")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  ScopedTempDir tmp_;
};

TEST_F(WindowsLauncherTest, PathArgumentsGoAsLongHostPathsWhole) {
  WindowsDisk disk(tmp_.path());
  WindowsLauncher launcher(&disk);
  // The program and the song by their aliases, as the logic knows them.
  LaunchArg args[] = {{"tool", false},
                      {"/add", false},
                      {"MYMUSI~1\\CAF__D~1.MP3", true},
                      {"two words", false}};
  EXPECT_EQ(launcher.spawnWait("MYTOOL~1\\RECORD~1.EXE", args, 4), 7);
  const std::string song = tmp_.path() + "\\My Music\\Caf\xc3\xa9 del Mar.mp3";
  // The first line is the raw command line: "/add" stays bare, while the path and the text with a
  // blank are quoted.
  EXPECT_EQ(recorded(), (std::vector<std::string>{
                            "\"tool\" /add \"" + song + "\" \"two words\"",
                            "tool", "/add", song, "two words"}));
}

TEST_F(WindowsLauncherTest, MissingProgramsAreToldApart) {
  WindowsDisk disk(tmp_.path());
  WindowsLauncher launcher(&disk);
  LaunchArg args[] = {{"tool", false}};
  // The disk finds no such name; the two below resolve but fail later, at the file check and at
  // CreateProcessW.
  EXPECT_EQ(launcher.spawnWait("NOSUCH.EXE", args, 1), kLaunchNoProgram);
  // There, but a directory.
  EXPECT_EQ(launcher.spawnWait("MYMUSI~1", args, 1), kLaunchFailed);
  // There, but not a program.
  EXPECT_EQ(launcher.spawnWait("MYMUSI~1\\CAF__D~1.MP3", args, 1),
            kLaunchFailed);
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
