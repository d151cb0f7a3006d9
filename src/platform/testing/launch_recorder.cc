/*
 * Copies each launch request into calls and answers with the preset fields; a launch for a reply
 * goes through spawnWait too, so both kinds land in one list, in order.
 */
#include "platform/testing/launch_recorder.h"

int LaunchRecorder::spawnWait(const char* program, const LaunchArg* args,
                              int numArgs) {
  Call call;
  call.program = program;
  for (int k = 0; k < numArgs; ++k) {
    call.args.push_back(args[k].text);
    call.isPath.push_back(args[k].isPath);
  }
  calls.push_back(std::move(call));
  return status;
}

int LaunchRecorder::spawnWaitForReply(const char* program,
                                      const LaunchArg* args, int numArgs,
                                      std::string* reply) {
  *reply = this->reply;
  const int result = spawnWait(program, args, numArgs);
  // spawnWait has just pushed this call, so back() is the one to mark.
  calls.back().forReply = true;
  return result;
}

bool LaunchRecorder::findProgram(const char* /*program*/,
                                 std::string* hostPath) {
  *hostPath = this->hostPath;
  return present;
}
