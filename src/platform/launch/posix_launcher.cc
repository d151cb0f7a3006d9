#include "platform/launch/posix_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/launch/posix_process.h"

namespace {

std::string executableDir() {
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return ".";
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : buf.substr(0, slash);
}

// Ignores SIGINT and SIGQUIT for the guard's lifetime, as system() does.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldQuit_ {};
};

// A SIGTERM or SIGHUP that arrives while a program runs, noted so that it
// is passed on to that program before the cataloguer itself ends.
volatile sig_atomic_t gEnding = 0;

extern "C" void noteEnding(int sig) { gEnding = sig; }

// Catches SIGTERM and SIGHUP for the guard's lifetime (unless ignored), with
// no SA_RESTART, so that the wait gives way to pass them on.
class PassOnEndings {
 public:
  PassOnEndings() {
    gEnding = 0;
    struct sigaction note {};
    note.sa_handler = noteEnding;
    sigemptyset(&note.sa_mask);
    for (int i = 0; i < 2; ++i) {
      sigaction(kSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &note, nullptr);
    }
  }
  // Puts the old actions back and, if one came, raises it with them: the
  // terminal is put back and the program ends as the signal says.
  ~PassOnEndings() {
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &old_[i], nullptr);
    if (gEnding != 0) raise(gEnding);
  }
  PassOnEndings(const PassOnEndings&) = delete;
  PassOnEndings& operator=(const PassOnEndings&) = delete;

 private:
  static constexpr int kSignals[2] = {SIGTERM, SIGHUP};
  struct sigaction old_[2] = {};
};

// After the signal is passed on, the program has this long to end (the
// player stops its own decoder meanwhile) before it is killed.
constexpr int kEndingGraceMs = 3000;

constexpr size_t kReplyLimit = 4096;

// Reads the program's standard output into *reply (what passes the limit is
// dropped) until the program closes it, or a SIGTERM or SIGHUP comes, which
// the wait then passes on. The polls are short so that a signal that comes
// just before one is not held up.
void readReply(int fd, std::string* reply) {
  char buf[512];
  struct pollfd ready = {fd, POLLIN, 0};
  while (gEnding == 0) {
    const int polled = poll(&ready, 1, 100);
    if (polled < 0 && errno != EINTR) return;
    if (polled <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const size_t room = kReplyLimit - std::min(kReplyLimit, reply->size());
    reply->append(buf, std::min(room, static_cast<size_t>(n)));
  }
}

// Starts the program and waits; -1 when it cannot be started. With a reply,
// the program's standard output is a pipe read into it.
int spawnAndWait(const std::string& exe, std::vector<std::string>& argv,
                 std::string* reply) {
  PassOnEndings passOn;
  IgnoreInterrupts guard;
  int out[2] = {-1, -1};
  if (reply != nullptr && pipe2(out, O_CLOEXEC) != 0) return kLaunchFailed;
  // The child meets Ctrl-C as it would when run by hand.
  const pid_t pid = spawnProgram(exe, argv, {SIGINT, SIGQUIT}, -1, out[1]);
  if (out[1] >= 0) close(out[1]);
  if (pid >= 0 && out[0] >= 0) readReply(out[0], reply);
  if (out[0] >= 0) close(out[0]);
  if (pid < 0) return kLaunchFailed;
  int status = 0;
  bool passedOn = false;
  int waitedMs = 0;
  for (;;) {
    // A signal that came while the reply was read is passed on at once.
    if (gEnding != 0 && !passedOn) {
      kill(pid, gEnding);
      passedOn = true;
    }
    const pid_t done = waitpid(pid, &status, passedOn ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return kLaunchFailed;
    if (passedOn) {
      if (waitedMs >= kEndingGraceMs) kill(pid, SIGKILL);
      poll(nullptr, 0, 10);
      waitedMs += 10;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kLaunchFailed;
}

}  // namespace

PosixLauncher::PosixLauncher(Disk* disk, std::string standInDir)
    : disk_(disk), standInDir_(std::move(standInDir)) {}

const std::string& PosixLauncher::standInDir() {
  // Asked of the system when a run first plays: most runs play nothing.
  if (standInDir_.empty()) standInDir_ = executableDir();
  return standInDir_;
}

int PosixLauncher::spawnWait(const char* program, const LaunchArg* args,
                             int numArgs) {
  return launch(program, args, numArgs, nullptr);
}

int PosixLauncher::spawnWaitForReply(const char* program, const LaunchArg* args,
                                     int numArgs, std::string* reply) {
  reply->clear();
  return launch(program, args, numArgs, reply);
}

bool PosixLauncher::findProgram(const char* program, std::string* hostPath) {
  hostPath->clear();
  if (program == nullptr) return false;
  if (strcasecmp(program, kPlayerPath) == 0) {
    *hostPath = standInDir() + "/" + kStandInName;
  } else if (!disk_->hostPath(program, hostPath)) {
    return false;
  }
  struct stat st;
  return stat(hostPath->c_str(), &st) == 0;
}

int PosixLauncher::launch(const char* program, const LaunchArg* args,
                          int numArgs, std::string* reply) {
  if (program == nullptr) return kLaunchNoProgram;
  std::string exe;
  std::vector<std::string> argv;
  // The stand-in comes with the program, so without it the player is not
  // missing but broken: it cannot be started.
  int missing = kLaunchFailed;
  if (strcasecmp(program, kPlayerPath) == 0) {
    exe = standInDir() + "/" + kStandInName;
    argv.emplace_back(kPlayerPath);
  } else {
    if (!disk_->hostPath(program, &exe)) return kLaunchNoProgram;
    argv.emplace_back(numArgs > 0 && args[0].text ? args[0].text : program);
    missing = kLaunchNoProgram;
  }
  struct stat st;
  if (stat(exe.c_str(), &st) != 0) return missing;
  if (!isExecutableFile(exe)) return kLaunchFailed;
  // Argument 0 is the program's own name; the others are handed over, path
  // arguments in their host form.
  for (int i = 1; i < numArgs; ++i) {
    const char* text = args[i].text ? args[i].text : "";
    std::string host;
    if (args[i].isPath && disk_->hostPath(text, &host)) {
      argv.push_back(std::move(host));
    } else {
      argv.emplace_back(text);
    }
  }
  return spawnAndWait(exe, argv, reply);
}
