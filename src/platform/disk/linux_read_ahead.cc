#include "platform/disk/linux_read_ahead.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/signals/posix_signals.h"

namespace {

// Files read ahead of the one taken: enough to ride out a slow open, few
// enough that their buffers stay small.
constexpr uint32_t kWindow = 64;
// Workers are woken when this many places have come free: waking costs more
// than a file.
constexpr uint32_t kWakeEvery = kWindow / 2;
// Fewer files than this are opened by the search itself.
constexpr size_t kLeast = 4;
// The opens and reads of one directory scale to about this many threads
// beside the search's own.
constexpr unsigned kMostWorkers = 3;
// Below this limit on open files, none are held open ahead.
constexpr rlim_t kLeastDescriptors = 256;

// Polls of a file in a worker's hands before the search sleeps on it.
constexpr int kSpins = 2000;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

struct Slot {
  std::atomic<uint32_t> filled{0};  // the number of the file held, plus one
  PosixFile::PreRead file;
};

}  // namespace

struct ReadAhead::Job {
  Job(std::shared_ptr<const DirTable> t, int fd, dev_t dev,
      std::vector<uint32_t> i, std::unique_ptr<Slot[]> s)
      : table(std::move(t)),
        dirFd(fd),
        dirDev(dev),
        indexes(std::move(i)),
        slots(std::move(s)) {}
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Opens and reads file c into its slot, relative to dir.
  void fill(uint32_t c, int dir) {
    Slot& slot = slots[c % kWindow];
    // Only a stopped search leaves a file in a slot that comes round again.
    if (slot.file.fd >= 0) ::close(std::exchange(slot.file.fd, -1));
    PosixFile::preRead(dir, dirDev, table->entries()[indexes[c]].hostName,
                       &slot.file);
    slot.filled.store(c + 1, std::memory_order_release);
    slot.filled.notify_one();
  }

  // A worker's share: the next file not yet taken up, while its slot is
  // free, until all are taken up or the search is gone. The worker looks
  // up names in a descriptor of its own, so that the threads do not share
  // one open directory's counts.
  void work() {
    int dir = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) dir = dirFd;
    for (;;) {
      if (stopped.load(std::memory_order_acquire)) break;
      uint32_t c = claimed.load(std::memory_order_relaxed);
      if (c >= indexes.size()) break;
      uint32_t taken = consumed.load(std::memory_order_acquire);
      if (c >= taken + kWindow) {
        consumed.wait(taken, std::memory_order_acquire);
        continue;
      }
      if (claimed.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel)) {
        fill(c, dir);
      }
    }
    if (dir != dirFd) ::close(dir);
  }

  void stop() {
    stopped.store(true, std::memory_order_release);
    consumed.fetch_add(1, std::memory_order_release);
    consumed.notify_all();
  }

  std::shared_ptr<const DirTable> table;  // the names stay while in use
  int dirFd;                              // the job's own descriptor
  dev_t dirDev;
  std::vector<uint32_t> indexes;
  std::unique_ptr<Slot[]> slots;      // kWindow of them
  std::atomic<uint32_t> claimed{0};   // files taken up, by anyone
  std::atomic<uint32_t> consumed{0};  // files the search has taken
  std::atomic<bool> stopped{false};
};

namespace {

// The worker threads, started on first use and kept for the process: a
// run searches directory after directory. Each works on the newest job.
class Pool {
 public:
  // Never destroyed: a worker may be in an open that takes its time when
  // the program ends, and the end of the process ends it.
  static Pool& get() {
    static Pool* pool = new Pool;
    return *pool;
  }

  unsigned size() const { return static_cast<unsigned>(threads_.size()); }

  void post(const std::shared_ptr<ReadAhead::Job>& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
      ++posted_;
    }
    wake_.notify_all();
  }

  // Slots are kept from job to job: a run's directories use the same few.
  std::unique_ptr<Slot[]> takeSlots() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spareSlots_.empty()) {
        std::unique_ptr<Slot[]> slots = std::move(spareSlots_.back());
        spareSlots_.pop_back();
        return slots;
      }
    }
    return std::unique_ptr<Slot[]>(new Slot[kWindow]);
  }

  void keepSlots(std::unique_ptr<Slot[]> slots) {
    for (uint32_t i = 0; i < kWindow; ++i) {
      slots[i].filled.store(0, std::memory_order_relaxed);
      if (slots[i].file.fd >= 0) ::close(std::exchange(slots[i].file.fd, -1));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    spareSlots_.push_back(std::move(slots));
  }

 private:
  Pool() {
    // The processors this process may run on, not all the machine has.
    cpu_set_t set;
    unsigned cpus = sched_getaffinity(0, sizeof set, &set) == 0
                        ? static_cast<unsigned>(CPU_COUNT(&set))
                        : std::thread::hardware_concurrency();
    unsigned want = cpus > 1 ? std::min(kMostWorkers, cpus - 1) : 0;
    // The files held open ahead must not crowd out the program's own.
    rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
        files.rlim_cur < kLeastDescriptors) {
      want = 0;
    }
    // The asynchronous signals are the main thread's to take: the workers
    // are born blocking them. A fault on a worker still reaches the handler.
    ScopedSignalMask forWorkers(SIG_BLOCK, asyncSignals());
    try {
      while (threads_.size() < want) threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      // Fewer workers, or none: the search opens the rest itself.
    }
  }

  void run() {
    uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<ReadAhead::Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return posted_ != seen; });
        seen = posted_;
        job = job_.lock();
      }
      if (job) job->work();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::weak_ptr<ReadAhead::Job> job_;  // held by its search alone
  uint64_t posted_ = 0;
  std::vector<std::unique_ptr<Slot[]>> spareSlots_;
  std::vector<std::thread> threads_;
};

}  // namespace

ReadAhead::Job::~Job() {
  Pool::get().keepSlots(std::move(slots));
  if (dirFd >= 0) ::close(dirFd);
}

unsigned ReadAhead::workers() { return Pool::get().size(); }

std::unique_ptr<ReadAhead> ReadAhead::start(
    std::shared_ptr<const DirTable> table, int dirFd, dev_t dirDev,
    std::vector<uint32_t> indexes) {
  if (indexes.size() < kLeast || indexes.size() >= UINT32_MAX ||
      workers() == 0) {
    return nullptr;
  }
  int fd = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  auto job = std::make_shared<Job>(std::move(table), fd, dirDev,
                                   std::move(indexes), Pool::get().takeSlots());
  Pool::get().post(job);
  return std::unique_ptr<ReadAhead>(new ReadAhead(std::move(job)));
}

ReadAhead::~ReadAhead() { job_->stop(); }

uint32_t ReadAhead::nextIndex() const {
  return taken_ < job_->indexes.size() ? job_->indexes[taken_] : UINT32_MAX;
}

AheadFile ReadAhead::take() {
  Job& job = *job_;
  const uint32_t c = taken_++;
  Slot& slot = job.slots[c % kWindow];
  uint32_t expect = c;
  if (job.claimed.compare_exchange_strong(expect, c + 1,
                                          std::memory_order_acq_rel)) {
    job.fill(c, job.dirFd);  // no worker had come to it yet
  } else {
    // A worker has it in hand. Rather than wait, the search reads a later
    // file that nobody has taken up yet, while its slot is free; only when
    // there is none does it wait, spinning a little before it sleeps, as
    // one file takes a few microseconds and a wake-up far more.
    int spins = 0;
    uint32_t filled = slot.filled.load(std::memory_order_acquire);
    while (filled != c + 1) {
      uint32_t next = job.claimed.load(std::memory_order_relaxed);
      if (next < job.indexes.size() && next < c + kWindow &&
          job.claimed.compare_exchange_weak(next, next + 1,
                                            std::memory_order_acq_rel)) {
        job.fill(next, job.dirFd);
      } else if (++spins < kSpins) {
        relax();
      } else {
        slot.filled.wait(filled, std::memory_order_acquire);
      }
      filled = slot.filled.load(std::memory_order_acquire);
    }
  }
  AheadFile file;
  file.st = slot.file.st;
  file.err = slot.file.err;
  file.file = PosixFile::fromPreRead(&slot.file);
  job.consumed.store(c + 1, std::memory_order_release);
  if ((c + 1) % kWakeEvery == 0) job.consumed.notify_all();
  return file;
}
