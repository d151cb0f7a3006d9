/*
 * Checks and starts programs through posix_spawn, with signal settings and descriptor moves
 * prepared beforehand so that the child has them before its program begins.
 */
#include "platform/launch/posix_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

bool isExecutableFile(const std::string& path) {
  struct stat st;
  // Directories can pass the X_OK test as well, so the type is checked too; stat follows symbolic
  // links.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

pid_t spawnProgram(const std::string& path, std::vector<std::string>& argv,
                   std::initializer_list<int> defaults, int errFd, int outFd) {
  std::vector<char*> argp;
  // These point into the caller's strings, which must stay unchanged until posix_spawn returns.
  for (std::string& arg : argv) argp.push_back(arg.data());
  argp.push_back(nullptr);

  // An ignored signal would be inherited through exec.
  sigset_t toDefault, none;
  sigemptyset(&toDefault);
  for (int sig : defaults) sigaddset(&toDefault, sig);
  sigemptyset(&none);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigdefault(&attr, &toDefault);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without these flags both signal sets above would be ignored.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&files, errFd, 2);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&files, outFd, 1);
  pid_t pid;
  const int failed =
      posix_spawn(&pid, path.c_str(), &files, &attr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  return failed == 0 ? pid : -1;
}
