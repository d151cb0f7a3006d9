// Starting a program on POSIX, shared by the launcher and the stand-in
// player: no shell, chosen signals back at their default action, and an
// empty signal mask in the child.
#ifndef QUAVRIX_PLATFORM_LAUNCH_POSIX_PROCESS_H_
#define QUAVRIX_PLATFORM_LAUNCH_POSIX_PROCESS_H_

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

// True when `path` names a regular file that this process may execute.
bool isExecutableFile(const std::string& path);

// Starts the program at the host path `path` with `argv` as its arguments
// (argv[0] its own name), each of `defaults` at its default action in the
// child whatever the parent does with it, and, unless errFd or outFd is -1,
// its standard error on errFd and its standard output on outFd. Returns the
// child's pid, or -1 when it cannot be started.
pid_t spawnProgram(const std::string& path, std::vector<std::string>& argv,
                   std::initializer_list<int> defaults, int errFd = -1,
                   int outFd = -1);

#endif  // QUAVRIX_PLATFORM_LAUNCH_POSIX_PROCESS_H_
