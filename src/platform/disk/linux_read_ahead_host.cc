// The read-ahead's host facts on Linux: the processors come from the
// process's affinity (sched_getaffinity), which taskset and cgroups narrow.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "platform/disk/linux_pseudo_fs.h"
#include "platform/disk/posix_dir_entry.h"
#include "platform/disk/posix_file.h"
#include "platform/disk/read_ahead.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_path.h"
#include "platform/signals/posix_signals.h"

namespace {

// Below this limit on open files, none are held open ahead.
constexpr rlim_t kLeastDescriptors = 256;
// The most songs of a directory to come asked for ahead.
constexpr size_t kMostAsked = ReadAhead::kWindow;

}  // namespace

namespace read_ahead_host {

unsigned numProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::thread::hardware_concurrency();
}

bool mayHoldFiles() {
  // The files held open ahead must not crowd out the program's own.
  rlimit files;
  return getrlimit(RLIMIT_NOFILE, &files) != 0 ||
         files.rlim_cur >= kLeastDescriptors;
}

void readDirAhead(const std::string& hostDir, const std::string& pattern,
                  unsigned numFiles) {
  const int fd = openHostDir(hostDir);
  if (fd < 0) return;
  // A search reads nothing of a kernel view, nor does this.
  struct stat st;
  if (fstat(fd, &st) != 0 || onPseudoFs(fd)) {
    ::close(fd);
    return;
  }
  const DosPattern match = compileDosPattern(pattern);
  // The first numFiles songs the search will take, in its order (host-name
  // order): the least names, in a heap whose top is the greatest of them.
  // Kept on the stack, as every worker may be reading a directory at once;
  // a name too long for a place is left for its fill.
  struct Name {
    char text[128];
  };
  Name names[kMostAsked];
  uint8_t heap[kMostAsked];
  const size_t most = std::min<size_t>(numFiles, kMostAsked);
  size_t numNames = 0;
  const auto later = [&names](uint8_t a, uint8_t b) {
    return hostNameLess(names[a].text, names[b].text);
  };
  // A small buffer on the stack, not a DIR's, for the same reason.
  alignas(dirent64) char buf[4096];
  ssize_t got;
  while ((got = getdents64(fd, buf, sizeof buf)) > 0) {
    if (most == 0) continue;  // the listing alone is read ahead
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buf + at);
      at += entry->d_reclen;
      const size_t size = std::strlen(entry->d_name);
      if (entry->d_type != DT_REG || entry->d_name[0] == '.' ||
          size >= sizeof(Name::text) ||
          !matchDosPattern(match, entry->d_name)) {
        continue;
      }
      uint8_t place;
      if (numNames < most) {
        place = static_cast<uint8_t>(numNames++);
      } else if (hostNameLess(entry->d_name, names[heap[0]].text)) {
        std::pop_heap(heap, heap + numNames, later);
        place = heap[numNames - 1];
      } else {
        continue;
      }
      std::memcpy(names[place].text, entry->d_name, size + 1);
      heap[numNames - 1] = place;
      std::push_heap(heap, heap + numNames, later);
    }
  }
  std::sort_heap(heap, heap + numNames, later);
  for (size_t i = 0; i < numNames; ++i) {
    PosixFile::prefetchHead(fd, names[heap[i]].text);
  }
  ::close(fd);
}

void startHelpers(void (*start)(void* arg), void* arg) {
  ScopedSignalMask forHelpers(SIG_BLOCK, asyncSignals());
  start(arg);
}

}  // namespace read_ahead_host
