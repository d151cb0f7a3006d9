/*
 * Starts the program in a child process, feeds it a scripted standard input through one pipe and
 * collects its standard output through another. runQuavrix prepares environment, arguments and an
 * optional copy of the program before the fork; the child then sets streams, limits, user and
 * directory in that order and execs. The parent serves both pipes from one poll loop until the
 * output closes or the deadline passes, then reaps the child and cuts the output into screens. The
 * screen constants hold text as it stands after that cut, so without the clear sequence.
 */
#include "e2e.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/disk/posix_disk.h"

extern char** environ;

const char kClearScreen[] = "\x1b[H\x1b[2J";

// A macro rather than a variable, because the screens below join it to their own text by string
// literal concatenation.
#define QUAVRIX_BANNER                                                  \
  "*******************************************************************" \
  "************\n"                                                      \
  "*                        Quavrix                                 "   \
  "version 0.09 *\n"                                                    \
  "*******************************************************************" \
  "************\n\n"

const char kBannerText[] = QUAVRIX_BANNER;

const char kMainMenuScreen[] = QUAVRIX_BANNER
    "\t\tMAIN MENU\n\n"
    "\t1. Choose a directory to search.\n"
    "\t2. Load data from MP3 files.\n"
    "\t3. View data from MP3 files.\n"
    "\t4. Save QVX file.\n"
    "\t5. Exit.\n\n\t";

const char kFarewellScreen[] = QUAVRIX_BANNER
    "\n\n\tThanks for using Quavrix.\n"
    "\tThis program is now terminated.\n\n"
    "\tGoodbye.\n";

// An empty QUAVRIX_PROGRAM counts as unset. The pointer may lead into the environment, so it holds
// only until that variable changes.
const char* quavrixPath() {
  const char* program = std::getenv("QUAVRIX_PROGRAM");
  return program != nullptr && *program != '\0' ? program : QUAVRIX_BINARY;
}

std::string dosPathOf(const std::string& hostDir) {
  const char* drive = std::getenv("QUAVRIX_DRIVE");
  const char letter = drive != nullptr && *drive != '\0' ? *drive : 'C';
  return std::string(1, letter) + ":\\" + PosixDisk(hostDir).getCurDir();
}

// Yields one piece more than there are clears: clear, "A", clear, "B" gives "", "A", "B". Empty
// output gives a single empty screen, so back() is valid on the result.
std::vector<std::string> splitScreens(const std::string& output) {
  std::vector<std::string> screens;
  const std::string clear = kClearScreen;
  size_t start = 0;
  for (;;) {
    const size_t at = output.find(clear, start);
    if (at == std::string::npos) {
      screens.push_back(output.substr(start));
      return screens;
    }
    screens.push_back(output.substr(start, at - start));
    start = at + clear.size();
  }
}

namespace {

// Ignores SIGPIPE while alive, so a program that ends before taking all its
// input makes our write fail with EPIPE instead of killing the test.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &old_, nullptr); }

 private:
  // The disposition is process-wide, so the previous one is kept here and put back on destruction.
  struct sigaction old_;
};

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// The test's environment with the setup's entries in place of their names'.
std::vector<std::string> childEnvironment(const ChildSetup& setup) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : setup.env) {
      // The length takes in the '=', so "LC_A=x" does not replace "LC_ALL=C". Each setup entry
      // must therefore contain one.
      const size_t name = mine.find('=') + 1;
      replaced |= entry.compare(0, name, mine, 0, name) == 0;
    }
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), setup.env.begin(), setup.env.end());
  return env;
}

// Copies a file with its mode bits set to 0755.
bool copyProgram(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out =
      open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  bool ok = out >= 0;
  char buf[65536];
  for (ssize_t n; ok && (n = read(in, buf, sizeof buf)) > 0;) {
    // A short write counts as failure, as does a failed close below, so a truncated program is not
    // taken for a good copy.
    ok = write(out, buf, static_cast<size_t>(n)) == n;
  }
  close(in);
  if (out >= 0) ok = close(out) == 0 && ok;
  // The mode given to open is narrowed by the umask, and ignored if the file exists; chmod sets it
  // exactly.
  return ok && chmod(to.c_str(), 0755) == 0;
}

// A copy of the program and the player beside it, in a fresh directory
// under /tmp open to everyone for reading; removed with the object.
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::string& program) {
    char dir[] = "/tmp/qxrunXXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    dir_ = dir;
    // mkdtemp creates the directory with mode 0700, which another user could not enter.
    chmod(dir, 0755);
    const std::string from = program.substr(0, program.rfind('/') + 1);
    program_ = dir_ + "/quavrix";
    // An empty program_ marks a failed copy; execve then fails on the empty path and the run ends
    // with status 127. The player's copy is optional: its result is not checked.
    if (!copyProgram(program, program_)) program_.clear();
    copyProgram(from + "quavrix-player", dir_ + "/quavrix-player");
  }
  ~ReachableCopy() {
    if (dir_.empty()) return;
    unlink((dir_ + "/quavrix").c_str());
    unlink((dir_ + "/quavrix-player").c_str());
    rmdir(dir_.c_str());
  }
  const std::string& program() const { return program_; }

 private:
  std::string dir_;
  std::string program_;
};

}  // namespace

// The signaled test comes first because status is then a signal number, not an exit code.
bool unreachableForNobody(const RunResult& r, const ChildSetup& setup) {
  return setup.asNobody && !r.signaled && (r.status == 126 || r.status == 127);
}

RunResult runQuavrix(const std::string& startDir, const std::string& input,
                     int timeoutSeconds, const ChildSetup& setup) {
  RunResult result;
  IgnoreSigpipe ignoreSigpipe;
  // Made before the fork: the child only makes async-signal-safe calls.
  std::vector<std::string> envStore = childEnvironment(setup);
  // These pointers lead into envStore's strings, so envStore must not change until the exec. The
  // same holds for argv and argStore.
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string wanted =
      setup.program.empty() ? quavrixPath() : setup.program;
  const ReachableCopy copy(setup.asNobody ? wanted : std::string());
  const std::string program = setup.asNobody ? copy.program() : wanted;
  // The program's own name comes from the wanted path, so a run from the copy still sees the
  // original name.
  std::vector<std::string> argStore = {
      wanted.substr(wanted.find_last_of('/') + 1)};
  argStore.insert(argStore.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return result;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    setpgid(0, 0);
    struct sigaction dflt = {};
    dflt.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dflt, nullptr);  // an ignored signal survives exec
    // dup2 leaves the new descriptor without close-on-exec, so 0 and 1 survive the exec while the
    // pipe's original ends do not.
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (!setup.errorsFile.empty()) {
      const int errors =
          open(setup.errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors < 0 || dup2(errors, 2) < 0) _exit(127);
    }
    // Only the three standard streams, whatever the test runner left open,
    // so that a limit on open files means the same everywhere.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // SIGXFSZ keeps its default action: the program must see to it.
    const std::pair<int, int64_t> limits[] = {
        {RLIMIT_FSIZE, setup.fileSizeLimit},
        {RLIMIT_NOFILE, setup.openFileLimit},
        {RLIMIT_AS, setup.addressSpaceLimit}};
    for (const auto& [resource, value] : limits) {
      // Negative means no limit was asked for; 0 is a real limit. Soft and hard are set alike, so
      // an unprivileged program cannot raise it again.
      if (value < 0) continue;
      rlimit limit = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
      if (setrlimit(resource, &limit) != 0) _exit(124);
    }
    // Groups go first and the user last, since giving up root also gives up the right to change
    // groups.
    if (setup.asNobody && (setgroups(0, nullptr) != 0 ||
                           setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
                           setresuid(kNobody, kNobody, kNobody) != 0)) {
      _exit(125);
    }
    // Done after the change of user, so that the directory is entered with that user's rights.
    if (chdir(startDir.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent must drop the child's ends: while it held out[1] itself, reading out[0] would never
  // meet end of file.
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    return result;
  }
  setpgid(pid, pid);  // also here, so the kill below cannot miss the group

  int inFd = in[1];
  size_t sent = 0;
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write of a long script could deadlock, with the program stuck on a full output
    // pipe that nobody reads.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool outOpen = true;
  while (outOpen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(-pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    // The input slot comes second, so it can be left out by passing a count of 1 once the script
    // is sent.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    const int n = poll(fds, inFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (n < 0 && errno != EINTR) break;
    // A timeout or an interrupted poll goes back to the deadline check above, with the remaining
    // time worked out anew.
    if (n <= 0) continue;
    // Any event counts, not just POLLIN: a hang-up without data must still lead to the read that
    // returns 0.
    if (fds[0].revents != 0) {
      char buf[65536];
      const ssize_t got = read(out[0], buf, sizeof buf);
      if (got > 0) {
        result.output.append(buf, got);
      } else if (got == 0 || errno != EINTR) {
        outOpen = false;
      }
    }
    if (inFd >= 0 && fds[1].revents != 0) {
      const ssize_t put = write(inFd, input.data() + sent, input.size() - sent);
      // The pipe may take only part of the script; sent marks where the next write resumes.
      if (put > 0) sent += static_cast<size_t>(put);
      // Done, or the program closed its input (EPIPE): the script ends here.
      if (sent == input.size() ||
          (put < 0 && errno != EINTR && errno != EAGAIN)) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);

  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // Anything the program started and left behind goes with it.
  kill(-pid, SIGKILL);
  if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signaled = true;
    result.status = WTERMSIG(wstatus);
  }
  result.screens = splitScreens(result.output);
  return result;
}
