#include "player_world.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// True while the process is blocked reading its standard input.
bool readingInput(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fd;
  return static_cast<bool>(in >> number >> fd) && number == SYS_read &&
         fd == "0x0";
}

}  // namespace

void touch(const std::string& path) { std::ofstream(path) << "ID3"; }

bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

Outcome PlayerWorld::run(std::vector<std::string> args) {
  std::string program = QUAVRIX_PLAYER;
  if (asNobody) {
    // The build tree may lie where nobody cannot enter: run a copy.
    program = tmp_.file("quavrix-player");
    std::ifstream from(QUAVRIX_PLAYER, std::ios::binary);
    std::ofstream(program, std::ios::binary) << from.rdbuf();
    chmod(program.c_str(), 0755);
    chmod(tmp_.path().c_str(), 0755);
  }
  args.insert(args.begin(), program);
  int in[2] = {-1, -1}, out[2] = {-1, -1}, master = -1;
  if (onTerminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
  } else {
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
  }
  const std::string slave = onTerminal ? ptsname(master) : "";
  std::vector<std::string> env = environment();
  const std::string dir = music();

  // A player that has already ended must fail our write, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (onTerminal) {
      setsid();
      const int tty = open(slave.c_str(), O_RDWR);  // the controlling tty
      dup2(tty, 0), dup2(tty, 1), dup2(tty, 2);
      close(master);
    } else {
      dup2(in[0], 0), dup2(out[1], 1), dup2(out[1], 2);
      close(in[1]), close(out[0]);
    }
    if (ignoreInterrupts) signal(SIGINT, SIG_IGN);
    if (asNobody &&
        (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
         setresuid(65534, 65534, 65534) != 0)) {
      _exit(125);
    }
    if (cwdFd >= 0 ? fchdir(cwdFd) != 0 : chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    alarm(10);  // kept across exec: a hang ends as a kill, not a stuck test
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const int toPlayer = onTerminal ? master : in[1];
  const int fromPlayer = onTerminal ? master : out[0];
  if (!onTerminal) close(in[0]), close(out[1]);
  if (!input.empty()) {
    EXPECT_GT(write(toPlayer, input.data(), input.size()), 0);
  }

  Outcome outcome;
  int status = 0;
  bool reaped = false;
  if (!typeWhilePlaying.empty()) {
    EXPECT_TRUE(waitUntil([&] { return !calls().empty(); }));
    EXPECT_GT(write(toPlayer, typeWhilePlaying.data(), typeWhilePlaying.size()),
              0);
  }
  if (signalWhilePlaying != 0) {
    EXPECT_TRUE(waitUntil([&] { return !calls().empty(); }));
    kill(pid, signalWhilePlaying);
  }
  if (!lateKey.empty()) {
    // The key goes in once its read has begun: on a terminal the key mode is
    // set, whose flush drops what came before; on a pipe the player is
    // blocked reading. Unless the player ends first.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        break;
      }
      termios t{};
      if (onTerminal ? tcgetattr(master, &t) == 0 && !(t.c_lflag & ICANON)
                     : readingInput(pid)) {
        outcome.waitedForKey = true;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!reaped) {
      EXPECT_GT(write(toPlayer, lateKey.data(), lateKey.size()), 0);
    }
  }
  char buf[4096];
  if (onTerminal) {
    // The little output fits the terminal's buffer: collect it at the end.
    if (!reaped) waitpid(pid, &status, 0);
    tcgetattr(master, &after);
    fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) {
      outcome.output.append(buf, n);
    }
    close(master);
  } else {
    if (!holdInput) close(in[1]);
    for (ssize_t n; (n = read(fromPlayer, buf, sizeof buf)) > 0;) {
      outcome.output.append(buf, n);
    }
    close(fromPlayer);
    if (!reaped) waitpid(pid, &status, 0);
    if (holdInput) close(in[1]);
  }
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
  return outcome;
}

pid_t decoderPid(const PlayerWorld& world) {
  pid_t pid = 0;
  std::ifstream(world.root("log.pid")) >> pid;
  return pid;
}

bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (pid <= 0 || !std::getline(stat, line)) return false;
  const size_t paren = line.rfind(')');
  return paren == std::string::npos || line.compare(paren, 3, ") Z") != 0;
}

bool endsSoon(pid_t pid) {
  return waitUntil([&] { return !alive(pid); });
}
