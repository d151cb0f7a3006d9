// The read-ahead's host facts on Linux: the processors come from the
// process's affinity (sched_getaffinity), which taskset and cgroups narrow.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/disk/linux_pseudo_fs.h"
#include "platform/disk/posix_dir_entry.h"
#include "platform/disk/posix_file.h"
#include "platform/disk/read_ahead.h"
#include "platform/dos/dos_path.h"
#include "platform/signals/posix_signals.h"

namespace {

// Below this limit on open files, none are held open ahead.
constexpr rlim_t kLeastDescriptors = 256;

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
  unsigned numAsked = 0;
  // A small buffer on the stack, not a DIR's: every worker may be reading
  // a directory at once.
  alignas(dirent64) char buf[4096];
  ssize_t got;
  while ((got = getdents64(fd, buf, sizeof buf)) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buf + at);
      at += entry->d_reclen;
      if (numAsked < numFiles && entry->d_type == DT_REG &&
          entry->d_name[0] != '.' && matchDosPattern(match, entry->d_name)) {
        PosixFile::prefetch(fd, st.st_dev, entry->d_name);
        ++numAsked;
      }
    }
  }
  ::close(fd);
}

void startHelpers(void (*start)(void* arg), void* arg) {
  ScopedSignalMask forHelpers(SIG_BLOCK, asyncSignals());
  start(arg);
}

}  // namespace read_ahead_host
