#include "robust_tree.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

extern char** environ;

namespace robust {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string field(const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, '\0');
  return f;
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

std::string mp3Bytes(const std::string& title, const std::string& artist,
                     int frames) {
  std::string frame = "\xFF\xFB\x90\x44";  // MPEG-1 Layer III, 128k, 44.1 kHz
  frame.resize(417, '\x11');
  std::string bytes;
  for (int i = 0; i < frames; ++i) bytes += frame;
  bytes += "TAG" + field(title, 30) + field(artist, 30) + field("Album", 30) +
           "2001" + field("Comment", 30) + '\x0C';
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool fileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> makeMusicTree(const std::string& root) {
  const std::string music = root + "/MUSIC";
  mkdir(music.c_str(), 0755);
  mkdir((music + "/ROCK").c_str(), 0755);
  mkdir((music + "/JAZZ").c_str(), 0755);
  const std::vector<std::string> files = {
      music + "/A.MP3", music + "/B.MP3", music + "/ROCK/C.MP3",
      music + "/JAZZ/D.MP3", music + "/JAZZ/E.MP3"};
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    writeFile(files[i], mp3Bytes("Title " + n, "Artist " + n, 2 + i));
  }
  return files;
}

std::string dosPath(const std::string& host) {
  std::string dos = "C:" + host;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

std::map<std::string, uint64_t> checksums(
    const std::vector<std::string>& files) {
  std::map<std::string, uint64_t> sums;
  for (const std::string& f : files) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : readFile(f)) h = (h ^ c) * 1099511628211ull;
    sums[f] = h;
  }
  return sums;
}

CatalogueDump readCatalogue(const std::string& path) {
  CatalogueDump c;
  c.exists = fileExists(path);
  const std::string bytes = readFile(path);
  if (bytes.size() < 2) return c;
  const int16_t count = static_cast<int16_t>(
      static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
  if (count < 0 || count > 100) return c;
  size_t pos = 2;
  for (int k = 0; k <= count; ++k) {
    const size_t end = bytes.find('\0', pos);
    if (end == std::string::npos) return c;
    c.dirs.push_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  c.headerWhole = true;
  for (; pos + kRecordSize <= bytes.size(); pos += kRecordSize) {
    MusicRecord r;
    decodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + pos, &r);
    c.records.push_back(r);
  }
  c.trailing = bytes.size() - pos;
  return c;
}

bool recordsPlausible(const CatalogueDump& c,
                      const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (const MusicRecord& r : c.records) {
    const std::string name(r.fileName, strnlen(r.fileName, kFileNameSize));
    bool known = false;
    for (const std::string& n : names) known |= upper(n) == upper(name);
    if (!known || !seen.insert(upper(name)).second) return false;
    if (r.subDir < 0 || r.subDir >= static_cast<int>(c.dirs.size()))
      return false;
  }
  return true;
}

void chooseMusicOnTerminal(PtySession* s) {
  ASSERT_TRUE(s->waitFor("5. Exit."));
  s->type("1\r");
  ASSERT_TRUE(s->waitFor("return to the main menu."));
  s->type("MUSIC\r");
  ASSERT_TRUE(s->waitFor("Or try a different one?"));
  s->type("y\r");
  ASSERT_TRUE(s->waitFor("5. Exit back to main menu."));
  s->type("1\r");
  ASSERT_TRUE(s->waitFor("5. Exit."));
}

void addLongFile(const std::string& root) {
  const std::string big = root + "/MUSIC/ROCK/BIG.MP3";
  writeFile(big, "");
  ASSERT_EQ(truncate(big.c_str(), 1500000000), 0);
}

bool runningAsRoot() { return geteuid() == 0; }

RunResult runQuavrixWith(const std::string& startDir, const std::string& input,
                         const ChildSetup& setup, int timeoutSeconds) {
  RunResult result;
  struct sigaction ignore = {}, oldPipe;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &oldPipe);
  // The child's environment is made before the fork.
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : setup.env) {
      replaced |= entry.compare(0, mine.find('=') + 1, mine, 0,
                                mine.find('=') + 1) == 0;
    }
    if (!replaced) envStore.push_back(entry);
  }
  envStore.insert(envStore.end(), setup.env.begin(), setup.env.end());
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string program = quavrixPath();
  char* const argv[] = {const_cast<char*>("quavrix"), nullptr};

  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    struct sigaction dflt = {};
    dflt.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dflt, nullptr);
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (setup.fileSizeLimit >= 0) {
      // Ignored, so a write past the limit fails with EFBIG instead.
      sigaction(SIGXFSZ, &ignore, nullptr);
      rlimit limit = {static_cast<rlim_t>(setup.fileSizeLimit),
                      static_cast<rlim_t>(setup.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    if (setup.asNobody && (setgroups(0, nullptr) != 0 ||
                           setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
                           setresuid(kNobody, kNobody, kNobody) != 0)) {
      _exit(125);
    }
    if (chdir(startDir.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  int inFd = in[1];
  size_t sent = 0;
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (bool outOpen = pid > 0; outOpen;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(-pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    pollfd fds[2] = {{out[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    const int n = poll(fds, inFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (n <= 0) continue;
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
      if (put > 0) sent += static_cast<size_t>(put);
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
  while (pid > 0 && waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  sigaction(SIGPIPE, &oldPipe, nullptr);
  if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signaled = true;
    result.status = WTERMSIG(wstatus);
  }
  result.screens = splitScreens(result.output);
  return result;
}

}  // namespace robust
