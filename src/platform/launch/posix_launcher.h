// The Launcher over posix_spawn: no shell, the parent waits with SIGINT and
// SIGQUIT ignored so that Ctrl-C reaches only the program it started. A
// SIGTERM or SIGHUP meanwhile is passed on to that program, which gets a
// short grace to end (else SIGKILL); then the parent ends of the signal too.
#ifndef QUAVRIX_PLATFORM_LAUNCH_POSIX_LAUNCHER_H_
#define QUAVRIX_PLATFORM_LAUNCH_POSIX_LAUNCHER_H_

#include <string>

#include "platform/launch/launcher.h"

// The player's fixed DOS path runs the stand-in player "quavrix-player"
// from standInDir instead, with the DOS path as its argument 0. Any other
// program is found through disk(). Path arguments become host paths through
// disk() as well.
class PosixLauncher : public Launcher {
 public:
  // An empty standInDir means the directory of the running executable.
  explicit PosixLauncher(std::string standInDir = "");

  int spawnWait(const char* program, const LaunchArg* args,
                int numArgs) override;

  static constexpr const char* kStandInName = "quavrix-player";

 private:
  std::string standInDir_;
};

#endif  // QUAVRIX_PLATFORM_LAUNCH_POSIX_LAUNCHER_H_
