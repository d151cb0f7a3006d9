// Starting another program and waiting for it.
#ifndef QUAVRIX_PLATFORM_LAUNCH_LAUNCHER_H_
#define QUAVRIX_PLATFORM_LAUNCH_LAUNCHER_H_

#include <string>

// One argument of a launch. A path argument is a DOS path that the launcher
// hands over in the host's form; any other is passed exactly as it stands.
struct LaunchArg {
  const char* text;
  bool isPath;
};

// The player's fixed DOS path: the Winamp player, or on a host without it
// the stand-in that the launcher starts in its place.
constexpr const char* kPlayerPath = "C:\\Progra~1\\Winamp\\winamp.exe";

// What spawnWait returns when no program ran; an exit status is 0 or more.
constexpr int kLaunchFailed = -1;     // the program is there but won't start
constexpr int kLaunchNoProgram = -2;  // there is no program at that path

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the program at a DOS path with args[0..numArgs) as its argument
  // vector (args[0] is argument 0), with no shell, and waits until it ends.
  // The terminal is in its normal mode meanwhile. Returns the program's exit
  // status, or at once kLaunchNoProgram when there is nothing to start and
  // kLaunchFailed when it cannot be started.
  virtual int spawnWait(const char* program, const LaunchArg* args,
                        int numArgs) = 0;
  // The same, but what the program writes on its standard output (up to
  // 4 KiB of it) is kept in *reply instead of reaching the console; its
  // input and error output stay the console's. A launcher that cannot keep
  // it leaves *reply empty.
  virtual int spawnWaitForReply(const char* program, const LaunchArg* args,
                                int numArgs, std::string* reply) {
    reply->clear();
    return spawnWait(program, args, numArgs);
  }
  // Where a launch of `program` looks for it, as a host path, for telling
  // the user why it did not start: true when something is there. An empty
  // *hostPath when the launcher cannot say.
  virtual bool findProgram(const char* /*program*/, std::string* hostPath) {
    hostPath->clear();
    return false;
  }
};

#endif  // QUAVRIX_PLATFORM_LAUNCH_LAUNCHER_H_
