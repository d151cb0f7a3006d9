// The Launcher over CreateProcess: no shell, the program waited for.
#ifndef QUAVRIX_PLATFORM_LAUNCH_WINDOWS_LAUNCHER_H_
#define QUAVRIX_PLATFORM_LAUNCH_WINDOWS_LAUNCHER_H_

#include <string>

#include "platform/disk/disk.h"
#include "platform/launch/launcher.h"

// The player's fixed path starts Winamp there, or else where Winamp
// installs, 64-bit and 32-bit, or else where Windows has winamp.exe
// registered (App Paths); argument 0 is the path started. Path
// arguments go as their long host paths, always quoted as the system's
// command-line rules want, so that each reaches the program whole though it
// holds blanks; other arguments are quoted only when they need it.
// With no Winamp, playing a song (the player path and one path argument)
// opens the song in the program Windows associates with its type and waits
// for it; anything else returns kLaunchNoProgram. Any other program is
// found through the disk it is given, and path arguments become host paths
// through it as well. Ctrl-C reaches only the program started.
class WindowsLauncher : public Launcher {
 public:
  // `disk` is not owned and must outlive the launcher.
  explicit WindowsLauncher(Disk* disk) : disk_(disk) {}

  int spawnWait(const char* program, const LaunchArg* args,
                int numArgs) override;
  // For the player's path, the Winamp that a launch would start.
  bool findProgram(const char* program, std::string* hostPath) override;

  static constexpr const char* kPlayerInstalled =
      "C:\\Program Files\\Winamp\\winamp.exe";
  static constexpr const char* kPlayerFallback =
      "C:\\Program Files (x86)\\Winamp\\winamp.exe";

 private:
  Disk* disk_;
};

// Appends one argument to a command line as CommandLineToArgvW reads it back:
// in double quotes, a quote escaped, backslashes before a quote doubled.
void appendQuoted(const std::wstring& arg, std::wstring* commandLine);

#endif  // QUAVRIX_PLATFORM_LAUNCH_WINDOWS_LAUNCHER_H_
