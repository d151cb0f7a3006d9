// A search's files opened and first read on worker threads, ahead of the
// search that takes them one by one, in order: a run that probes file after
// file finds each open, its head and its tail already read, while the
// workers' system calls run beside its own. Linux only: the workers are
// counted from the processors the process may run on (sched_getaffinity).
#ifndef QUAVRIX_PLATFORM_DISK_LINUX_READ_AHEAD_H_
#define QUAVRIX_PLATFORM_DISK_LINUX_READ_AHEAD_H_

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/disk/dir_table.h"
#include "platform/disk/posix_file.h"

// One file as it was opened: file is nullptr when the open failed, and err
// then says why (an errno value).
struct AheadFile {
  std::unique_ptr<PosixFile> file;
  struct stat st {};
  int err = 0;
};

class ReadAhead {
 public:
  // Reads ahead the entries of `table` at `indexes`, in that order, each
  // named relative to dirFd (which need only live until this returns), a
  // directory of device dirDev on a real file system.
  // nullptr when there is no worker to do it, or too few files to be worth
  // waking one.
  static std::unique_ptr<ReadAhead> start(std::shared_ptr<const DirTable> table,
                                          int dirFd, dev_t dirDev,
                                          std::vector<uint32_t> indexes);
  // Whatever the workers still hold is closed.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The entry index of the file take() gives next; UINT32_MAX after the last.
  uint32_t nextIndex() const;
  // The next file, opened as PosixFile::openAt(dirFd, name, kRead, ..., st,
  // &dirDev) opens it, preloaded. Opened here when no worker has taken it up.
  AheadFile take();

  // The number of worker threads (0 where the host has one CPU).
  static unsigned workers();

  struct Job;  // shared by the search and the workers

 private:
  explicit ReadAhead(std::shared_ptr<Job> job) : job_(std::move(job)) {}
  std::shared_ptr<Job> job_;
  uint32_t taken_ = 0;
};

#endif  // QUAVRIX_PLATFORM_DISK_LINUX_READ_AHEAD_H_
