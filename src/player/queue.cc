/*
 * Finds, reads and replaces the play queue, a playlist file in the user's state directory. The
 * functions share no state: changing the queue means reading the whole list, editing it and
 * writing the whole list back to the same path. An empty path, which means no home was found,
 * reads as an empty queue but cannot be written.
 */
#include "player/queue.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kHeader = "#EXTM3U";

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// mkdir -p, owner-only as state directories should be.
bool makeDirectories(const std::string& dir) {
  // Makes each prefix that ends before a slash, then the whole: "/a/b" gives "/a", then "/a/b".
  // Starting at 1 skips the leading slash.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the end result must be
  // checked to be a directory.
  struct stat info;
  return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const std::string& text) {
  // write may take only part of the text, so each round goes on from what is done.
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string queuePath() {
  const char* state = getenv("XDG_STATE_HOME");
  // Relative values are invalid for the XDG variables and are ignored.
  if (state != nullptr && state[0] == '/') {
    return std::string(state) + "/quavrix/queue.m3u";
  }
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const struct passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state/quavrix/queue.m3u";
}

bool readQueue(const std::string& path, std::vector<std::string>* songs) {
  if (path.empty()) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  std::string text;
  char buf[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  // Lines are parsed only after the whole file was read, so a failed read leaves *songs untouched.
  if (!ok) return false;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    // A last line without a newline still counts; at then passes the end and the loop stops.
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    songs->push_back(line[0] == '/' ? line : directoryOf(path) + "/" + line);
  }
  return true;
}

bool writeQueue(const std::string& path,
                const std::vector<std::string>& songs) {
  if (path.empty() || !makeDirectories(directoryOf(path))) return false;
  std::string text = std::string(kHeader) + "\n";
  for (const std::string& song : songs) text += song + "\n";

  // The temporary file lies in the queue's own directory because rename cannot cross file systems.
  std::string partPath = path + ".XXXXXX";
  const int fd = mkstemp(partPath.data());
  if (fd < 0) return false;
  // The data is flushed before the rename, so that a crash should not leave the queue's name on an
  // unwritten file.
  bool ok = writeAll(fd, text) && fsync(fd) == 0;
  // close stands first so that it runs even after a failed write.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(partPath.c_str(), path.c_str()) == 0;
  if (!ok) unlink(partPath.c_str());
  return ok;
}
