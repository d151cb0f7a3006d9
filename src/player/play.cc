#include "player/play.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "player/interrupt.h"

extern char** environ;

PlayEnd playSong(const Decoder& decoder, const std::string& song) {
  std::vector<std::string> args =
      decoderArgs(decoder, song, isatty(STDIN_FILENO) != 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The decoder meets Ctrl-C as it does when run by hand, whatever the player
  // or the program that started it does with the signal: an ignored one
  // would be inherited through exec.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&none);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  const int failed = posix_spawn(&pid, decoder.path.c_str(), nullptr, &attr,
                                 argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (failed != 0) return PlayEnd::kNotStarted;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return PlayEnd::kEnded;
  }
  if (wasInterrupted() || (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)) {
    return PlayEnd::kInterrupted;
  }
  return PlayEnd::kEnded;
}
