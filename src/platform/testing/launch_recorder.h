// A launcher that starts nothing and records every launch it is asked for.
#ifndef QUAVRIX_PLATFORM_TESTING_LAUNCH_RECORDER_H_
#define QUAVRIX_PLATFORM_TESTING_LAUNCH_RECORDER_H_

#include <string>
#include <vector>

#include "platform/launch/launcher.h"

class LaunchRecorder : public Launcher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
    std::vector<bool> isPath;
    bool forReply = false;  // the program's standard output was to be kept
  };
  std::vector<Call> calls;
  int status = 0;     // what every launch returns: -1 for one that cannot start
  std::string reply;  // what every launch for a reply hands back
  std::string hostPath;  // what findProgram tells, and whether it is there
  bool present = false;

  int spawnWait(const char* program, const LaunchArg* args,
                int numArgs) override;
  int spawnWaitForReply(const char* program, const LaunchArg* args, int numArgs,
                        std::string* reply) override;
  bool findProgram(const char* program, std::string* hostPath) override;
};

#endif  // QUAVRIX_PLATFORM_TESTING_LAUNCH_RECORDER_H_
