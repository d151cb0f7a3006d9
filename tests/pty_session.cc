/*
 * Runs a program on a new 80 by 25 pseudo-terminal and lets a test type to it, signal it and wait
 * for its text, terminal settings or end. The constructor forks: the child gets the slave side as
 * its terminal, while the parent keeps the master for typing and reading. What is read gathers in
 * output_, where waitFor searches onward from mark_. Output is drained only inside waitFor and
 * wait, so a program that writes a lot can block between those calls.
 */
#include "pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait forever". Less than a whole
// millisecond counts as 0.
int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

PtySession::PtySession(const std::vector<std::string>& argv,
                       const std::string& cwd,
                       const std::vector<std::string>& env) {
  // Everything the child needs is made before the fork.
  bool ownLocale = false;
  // An LC_ALL in env replaces the inherited locale: LANG and each LC_ variable are then left out
  // of the copy.
  for (const std::string& e : env) ownLocale |= e.rfind("LC_ALL=", 0) == 0;
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (ownLocale &&
        (entry.rfind("LC_", 0) == 0 || entry.rfind("LANG=", 0) == 0)) {
      continue;
    }
    envStore.push_back(entry);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<char*> envp, args;
  // These pointers lead into envStore's strings, so envStore must not grow after this.
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore = argv;
  for (std::string& a : argStore) args.push_back(a.data());
  args.push_back(nullptr);

  winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  int slave = -1;
  if (argv.empty() || openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    return;
  }
  // Read before the fork, so the program cannot have changed the settings yet.
  tcgetattr(master_, &initial_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    // Starts a new session with the slave as controlling terminal and as descriptors 0 to 2, so a
    // typed Ctrl-C can raise SIGINT.
    if (login_tty(slave) != 0) _exit(125);
    // As a shell would start it: a signal the test ignores (SIGPIPE, for
    // its own writes) is not ignored by the program.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
      signal(sig, SIG_DFL);
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // There is no PATH search, and a relative argv[0] is resolved from cwd.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // A slave left open here would keep the master from reporting EIO once the program is gone.
  close(slave);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

termios PtySession::settings() const {
  termios t{};
  tcgetattr(master_, &t);  // on a master this reads the terminal's settings
  return t;
}

void PtySession::type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// True means reading may go on, even if the timeout passed with nothing read; false means the
// terminal is finished.
bool PtySession::readSome(int timeoutMs) {
  pollfd p = {master_, POLLIN, 0};
  const int n = poll(&p, 1, timeoutMs);
  if (n <= 0) return n == 0 || errno == EINTR;
  char buf[4096];
  const ssize_t got = read(master_, buf, sizeof buf);
  if (got > 0) {
    output_.append(buf, got);
    return true;
  }
  // EIO: every holder of the terminal has closed it.
  return got < 0 && errno == EINTR;
}

bool PtySession::waitFor(const std::string& text, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t at = output_.find(text, mark_);
    if (at != std::string::npos) {
      // Each match is used up: with "ok ok" on screen, two waits for "ok" succeed and a third
      // needs new output.
      mark_ = at + text.size();
      return true;
    }
    if (msLeft(deadline) == 0 || !readSome(msLeft(deadline))) return false;
  }
}

bool PtySession::waitForSettings(
    const std::function<bool(const termios&)>& pred, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred(settings())) {
    if (msLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool PtySession::waitForKeyMode(int timeoutMs) {
  return waitForSettings(
      [](const termios& t) { return (t.c_lflag & ICANON) == 0; }, timeoutMs);
}

void PtySession::sendSignal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

int PtySession::wait(bool* signaled, int timeoutMs) {
  *signaled = false;
  if (pid_ <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &wstatus, WNOHANG);
    if (done == pid_) break;
    if (msLeft(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      // Once reaped, the pid may be reused, so the destructor and sendSignal must not signal it.
      pid_ = -1;
      return -1;
    }
    readSome(20);  // keeps the program from blocking on a full terminal
  }
  pid_ = -1;
  // What the program wrote just before it ended.
  for (;;) {
    // Polled here first because readSome(0) also returns true when nothing is there, which would
    // spin while a background process holds the terminal.
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !readSome(0)) break;
  }
  if (WIFSIGNALED(wstatus)) {
    *signaled = true;
    return WTERMSIG(wstatus);
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}
