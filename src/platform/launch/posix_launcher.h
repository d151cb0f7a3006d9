// The Launcher over posix_spawn: no shell, the parent waits with SIGINT and
// SIGQUIT ignored so that Ctrl-C reaches only the program it started. A
// SIGTERM or SIGHUP meanwhile is passed on to that program, which gets a
// short grace to end (else SIGKILL); then the parent ends of the signal too.
#ifndef QUAVRIX_PLATFORM_LAUNCH_POSIX_LAUNCHER_H_
#define QUAVRIX_PLATFORM_LAUNCH_POSIX_LAUNCHER_H_

#include <string>

#include "platform/disk/disk.h"
#include "platform/launch/launcher.h"

// The player's fixed DOS path runs the stand-in player "quavrix-player"
// from standInDir instead, with the DOS path as its argument 0. Any other
// program is found through the disk it is given, and path arguments become
// host paths through it as well.
class PosixLauncher : public Launcher {
 public:
  // `disk` is not owned and must outlive the launcher. An empty standInDir
  // means the directory of the running executable.
  explicit PosixLauncher(Disk* disk, std::string standInDir = "");

  int spawnWait(const char* program, const LaunchArg* args,
                int numArgs) override;
  int spawnWaitForReply(const char* program, const LaunchArg* args, int numArgs,
                        std::string* reply) override;
  bool findProgram(const char* program, std::string* hostPath) override;

  static constexpr const char* kStandInName = "quavrix-player";

 private:
  int launch(const char* program, const LaunchArg* args, int numArgs,
             std::string* reply);

  // The stand-in's directory; that of the running executable when none
  // was given.
  const std::string& standInDir();

  Disk* disk_;
  std::string standInDir_;  // empty until standInDir() is first asked
};

#endif  // QUAVRIX_PLATFORM_LAUNCH_POSIX_LAUNCHER_H_
