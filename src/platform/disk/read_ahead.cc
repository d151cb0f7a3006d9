#include "platform/disk/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Fewer files than this are opened by the search itself.
constexpr uint32_t kLeast = 4;
// The search gives its taken slots back this many at a time, and sleeping
// workers are woken then: waking one costs more than a file.
constexpr uint32_t kWakeEvery = ReadAhead::kWindow / 2;
// Helpers beside the search's thread while the files are in the page cache:
// the opens and reads of one directory scale to about this many, as the
// search's own thread (which takes in every file) and the kernel's locks
// shared by the opens and closes are the limit beyond.
#ifdef QUAVRIX_WARM_WORKERS
constexpr unsigned kMostWarmWorkers = QUAVRIX_WARM_WORKERS;
#else
constexpr unsigned kMostWarmWorkers = 5;
#endif
// Helpers while files come from the disk: they wait rather than compute, so
// their number follows how many reads the disk takes at once, not the
// processors.
constexpr unsigned kColdWorkers = ReadAhead::kMostThreads - 1;
// Fills in a row from the page cache before the run counts as warm again.
constexpr unsigned kWarmAgain = 64;
// The worker that does the work beside the searches: one, so that what a
// listing frees in that thread's heap (glibc keeps one per thread) serves
// the next listing, not the peak (at 30,000 files 5,790 KiB against 5,150
// with any worker; trimming the heaps after each listing faulted the pages
// in again, twice the page faults).
constexpr unsigned kBesideWorker = 0;
// Files a worker claims at once.
constexpr uint32_t kBatch = 8;
// While files come from the disk, the files beyond the window asked for
// ahead (prefetch), and how many a worker asks for at once: a file whose
// fill waits on the disk holds up the search, and the files behind it
// would otherwise wait for their slots before their reads began.
// Asking costs each file a second open, which on a few processors the
// search and the fills need more than the disk needs the reads.
constexpr uint32_t kAskAhead = 3 * ReadAhead::kWindow;
constexpr uint32_t kAskBatch = 8;
constexpr unsigned kLeastToAsk = 4;  // processors
// The first songs of the directories to come are asked for with two
// processors or more: a directory of a few dozen songs is searched in a few
// of the disk's waits, and without them the disk would stand idle from one
// directory's last song to the next one's first. With one processor every
// ask is time taken from the search.
constexpr unsigned kLeastToAskDirs = 2;  // processors

// Polls of a file in a worker's hands before the search sleeps on it: a
// file takes microseconds, a sleep and its wake-up far more, and on a busy
// machine the wait for a processor after it more still.
constexpr int kSpins = 4000;
// Polls of the pool's work count (about 90 us) by a warm worker with nothing
// to claim before it sleeps: the search gives slots back every few tens of
// microseconds, and a wake-up costs the search a futex call and the worker
// far longer; with more than three workers the wake-ups were a quarter of
// the search's thread.
constexpr int kIdleSpins = 3000;
constexpr unsigned kLeastToPoll = 2;  // warm workers

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

// The counters are guarded by the pool's mutex; `work` is set at the start,
// and a slot's mark is the hand-over of its file (see the header).
struct ReadAhead::Job {
  Job(std::unique_ptr<AheadWork> w, uint32_t n)
      : work(std::move(w)), numFiles(n) {}

  // True when a file may be claimed: one not claimed yet, within the window
  // of the slots given back, whose slot the job before (if still on) has
  // given back too.
  bool claimable() const { return !stopped && numClaimed < claimEnd(); }
  // The end of the files that may be claimed now.
  uint32_t claimEnd() const {
    uint32_t end = std::min(numFiles, numFreed + kWindow);
    if (before != nullptr) {
      const uint32_t freed = before->numFreed + kWindow;  // in its numbering
      end = std::min(end,
                     freed > before->numFiles ? freed - before->numFiles : 0);
    }
    return end;
  }
  // The slot of file c.
  uint32_t slotOf(uint32_t c) const { return (base + c) % kWindow; }
  // The first file that may be asked for ahead; askEnd() when none.
  uint32_t askFrom() const { return std::max(numAsked, numClaimed); }
  uint32_t askEnd() const {
    return stopped ? 0 : std::min(numFiles, numFreed + kWindow + kAskAhead);
  }

  std::unique_ptr<AheadWork> work;
  const uint32_t numFiles;
  // A job started after another (ReadAhead::startAfter) shares its slots:
  // its files take the slots after the other's last, once the other has
  // given them back. base is its first file's slot; before and after link
  // the two while both are on.
  uint32_t base = 0;
  Job* before = nullptr;
  Job* after = nullptr;
  uint32_t numClaimed = 0;  // files 0 .. numClaimed-1 are claimed
  uint32_t numFreed = 0;    // and 0 .. numFreed-1 are done with
  uint32_t numAsked = 0;    // files before it were asked for ahead, if
                            // not claimed
  unsigned numInside = 0;   // workers between a claim and their last mark
  bool stopped = false;
  // Per slot, the number of the file filled into it, plus one: stored by
  // its filler once the file is in it, loaded by the search, which sleeps
  // on markCv when it must wait.
  std::atomic<uint32_t> marks[kWindow] = {};
  std::atomic<bool> searchAsleep{false};  // waiting on markCv
};

namespace {

// Whether files lately came from the disk: the pool's state, kept here too
// so that it is read without the lock, and before any pool exists (a
// stream may meet the disk first).
std::atomic<bool> coldHint{false};
// Set once the pool exists.
std::atomic<bool> poolMade{false};

// The directories a run will search next (ReadAhead::searchesToCome), with a
// lock of their own, as they are given before any pool may exist. Never
// destroyed, as the pool.
struct DirsAhead {
  std::mutex mutex;
  std::vector<std::string> dirs;
  std::string pattern;
  size_t next = 0;  // dirs before it are read or searched
  // The next directory to read ahead, if any is left.
  bool take(std::string* dir, std::string* pat);
};
DirsAhead& dirsAhead() {
  static auto* dirs = new DirsAhead;
  return *dirs;
}
// Whether DirsAhead holds a directory to read: set under its lock, read
// without it.
std::atomic<bool> dirsPending{false};
std::atomic<unsigned> numDirsRead{0};
std::atomic<unsigned> numRestingWoken{0};

bool DirsAhead::take(std::string* dir, std::string* pat) {
  std::lock_guard<std::mutex> lock(mutex);
  if (next >= dirs.size()) {
    dirsPending.store(false);
    return false;
  }
  *dir = dirs[next++];
  *pat = pattern;
  dirsPending.store(next < dirs.size());
  return true;
}

// The worker threads, started on first use and kept for the process: a run
// searches directory after directory. They serve the newest job.
class Pool {
 public:
  // Never destroyed: a worker may be in an open that takes its time when
  // the program ends, and the end of the process ends it.
  static Pool& get() {
    static Pool* pool = new Pool;
    return *pool;
  }

  std::mutex mutex;
  std::condition_variable workCv;  // for workers: something to do
  // For the workers only a cold run uses, while it is warm: apart, so that
  // the warm run's give-backs do not wake them (ten of them, woken at every
  // give-back, made 10,000 futex calls in a warm search of 10,000 files).
  std::condition_variable coldCv;
  std::condition_variable leftCv;    // for a stopped search: its workers gone
  std::condition_variable markCv;    // for a search asleep on a slot's mark
  std::condition_variable besideCv;  // for one waiting on work beside
  ReadAhead::Job* current = nullptr;
  // A job started after the current one, served when the current one has
  // nothing to claim.
  ReadAhead::Job* next = nullptr;
  // Work beside the searches, taken before any file; what is no longer
  // queued when a worker comes to it (its caller took it up) is dropped.
  std::deque<std::shared_ptr<ReadAhead::Beside>> besides;
  unsigned numWarm = 0;  // workers a warm run uses
  unsigned numIdle = 0;  // workers waiting on workCv
  // Counts the changes that may give a worker something to do (slots given
  // back, a job started, work beside queued): changed under the mutex, read
  // without it by a warm worker polling before it sleeps.
  std::atomic<uint64_t> workGen{0};

  // Wakes the workers after a change that may give them something to do
  // (called with the mutex held): the pollers see the count move, and only
  // those asleep cost a wake-up.
  void workChanged() {
    workGen.fetch_add(1, std::memory_order_relaxed);
    if (numIdle > 0) workCv.notify_all();
  }
  // Wakes every worker once the pool has turned cold, or has more workers
  // (called with the mutex held or not).
  void turnedCold() {
    workCv.notify_all();
    coldCv.notify_all();
  }

  // Notes how many of numFilled fills had to wait for the disk; true when
  // the pool has just turned cold.
  bool noteCache(unsigned numCold, unsigned numFilled) {
    if (numCold > 0) {
      warmStreak_ = 0;
      coldHint.store(true, std::memory_order_relaxed);
      return !std::exchange(cold_, true);
    }
    warmStreak_ += numFilled;
    if (warmStreak_ >= kWarmAgain) {
      cold_ = false;
      coldHint.store(false, std::memory_order_relaxed);
    }
    return false;
  }
  bool cold() const { return cold_; }
  bool onOneProcessor() const { return oneProcessor_; }
  unsigned numThreads() const {
    return numThreads_.load(std::memory_order_relaxed);
  }

  // Starts workers up to `want` (called with the mutex not held).
  void startWorkers(unsigned want) {
    struct Start {
      Pool* pool;
      unsigned want;
    } start{this, want};
    read_ahead_host::startHelpers(
        [](void* arg) {
          auto* s = static_cast<Start*>(arg);
          std::lock_guard<std::mutex> lock(s->pool->mutex);
          try {
            while (s->pool->numThreads_ < s->want) {
              const unsigned index = s->pool->numThreads_;
              std::thread([pool = s->pool, index] {
                pool->run(index);
              }).detach();
              ++s->pool->numThreads_;
            }
          } catch (const std::system_error&) {
            // Fewer workers: the search opens the rest itself.
          }
        },
        &start);
  }

 private:
  Pool() {
    cold_ = coldHint.load();
    poolMade.store(true);
    const unsigned cpus = read_ahead_host::numProcessors();
    numWarm = cpus > 1 ? std::min(kMostWarmWorkers, cpus - 1) : 0;
    mayAsk_ = cpus >= kLeastToAsk;
    mayAskDirs_ = cpus >= kLeastToAskDirs;
    oneProcessor_ = cpus == 1;
    startWorkers(numWarm);
  }

  // How many of the workers serve jobs now.
  unsigned numServing() const { return cold_ ? kColdWorkers : numWarm; }

  void run(unsigned index) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (!besides.empty() && index == kBesideWorker) {
        std::shared_ptr<ReadAhead::Beside> task = std::move(besides.front());
        besides.pop_front();
        if (task->state_ == ReadAhead::Beside::State::kQueued) {
          task->state_ = ReadAhead::Beside::State::kRunning;
          lock.unlock();
          task->run();
          lock.lock();
        }
        continue;
      }
      ReadAhead::Job* job = current;
      if (next != nullptr && (job == nullptr || !job->claimable()) &&
          next->claimable()) {
        job = next;
      }
      if (index >= numServing()) {
        coldCv.wait(lock);
        numRestingWoken.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      // The directories to come are read before files are asked for ahead
      // in this one: their listings are on the search's way.
      if ((job == nullptr || !job->claimable()) && cold_ &&
          dirsPending.load()) {
        lock.unlock();
        readNextDir();
        lock.lock();
        continue;
      }
      if (job == nullptr) {
        idle(&lock);
        continue;
      }
      if (!job->claimable()) {
        if (!cold_ || !mayAsk_ || job->askFrom() >= job->askEnd()) {
          idle(&lock);
          continue;
        }
        askAhead(job, index, &lock);
        continue;
      }
      // A run of files, so that the lock is taken twice a run, not a file;
      // but one at a time while files come from the disk, as each waits
      // for its reads and the others should not wait behind it.
      const uint32_t first = job->numClaimed;
      const uint32_t end =
          std::min(first + (cold_ ? 1 : kBatch), job->claimEnd());
      job->numClaimed = end;
      ++job->numInside;
      lock.unlock();
      unsigned numCold = 0;
      for (uint32_t c = first; c < end; ++c) {
        const uint32_t slot = job->slotOf(c);
        std::atomic<uint32_t>& mark = job->marks[slot];
        numCold += job->work->fill(c, slot, index + 1);
        mark.store(c + 1);
        if (job->searchAsleep.load()) {
          { std::lock_guard<std::mutex> wake(mutex); }
          markCv.notify_all();
        }
      }
      lock.lock();
      if (noteCache(numCold, end - first)) turnedCold();
      // A stopped search waits for its last worker to leave.
      if (--job->numInside == 0 && job->stopped) leftCv.notify_all();
    }
  }

  // Waits for something to do (under the lock, which it lets go
  // meanwhile): warm, with processors to spare, it first polls the work
  // count without the lock. On two processors the one worker's polls took
  // the processor the search or the system needed (1,000 files over 20
  // directories took up to 1.14 times as long).
  void idle(std::unique_lock<std::mutex>* lock) {
    if (!cold_ && numWarm >= kLeastToPoll) {
      const uint64_t seen = workGen.load(std::memory_order_relaxed);
      lock->unlock();
      int spins = 0;
      while (++spins < kIdleSpins &&
             workGen.load(std::memory_order_relaxed) == seen) {
        relax();
      }
      lock->lock();
      if (workGen.load(std::memory_order_relaxed) != seen) return;
    }
    ++numIdle;
    workCv.wait(*lock);
    --numIdle;
  }

  // Reads the next directory of the run ahead (called without the lock):
  // its listing, and with processors to spare its first window of files.
  void readNextDir() {
    std::string dir, pattern;
    if (!dirsAhead().take(&dir, &pattern)) return;
    read_ahead_host::readDirAhead(dir, pattern,
                                  mayAskDirs_ ? ReadAhead::kWindow : 0);
    ++numDirsRead;
  }

  // Asks for a run of files beyond the window (under the lock, which it
  // lets go meanwhile).
  void askAhead(ReadAhead::Job* job, unsigned index,
                std::unique_lock<std::mutex>* lock) {
    const uint32_t first = job->askFrom();
    const uint32_t end = std::min(first + kAskBatch, job->askEnd());
    job->numAsked = end;
    ++job->numInside;
    lock->unlock();
    unsigned numCold = 0;
    for (uint32_t c = first; c < end; ++c) {
      numCold += job->work->prefetch(c, index + 1);
    }
    lock->lock();
    // The page cache may have turned warm meanwhile: a cold ask turns it
    // cold again, and wakes the workers only a cold run uses.
    if (noteCache(numCold, end - first)) turnedCold();
    if (--job->numInside == 0 && job->stopped) leftCv.notify_all();
  }

  bool mayAsk_ = false;      // set at the start
  bool mayAskDirs_ = false;  // the same
  bool oneProcessor_ = false;
  bool cold_ = false;
  unsigned warmStreak_ = 0;
  std::atomic<unsigned> numThreads_{0};  // changed under the mutex
};

}  // namespace

unsigned ReadAhead::warmWorkers() { return Pool::get().numWarm; }

std::shared_ptr<ReadAhead::Beside> ReadAhead::beside(
    std::function<void()> work) {
  if (!read_ahead_host::mayHoldFiles()) return nullptr;
  Pool& pool = Pool::get();
  if (pool.numWarm == 0 || pool.numThreads() == 0) return nullptr;
  auto task = std::make_shared<Beside>(std::move(work));
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.besides.push_back(task);
    pool.workChanged();
  }
  return task;
}

void ReadAhead::Beside::run() {
  work_();
  Pool& pool = Pool::get();
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    state_ = State::kDone;
  }
  pool.besideCv.notify_all();
}

void ReadAhead::Beside::finish() {
  Pool& pool = Pool::get();
  std::unique_lock<std::mutex> lock(pool.mutex);
  if (state_ == State::kQueued) {
    state_ = State::kRunning;
    lock.unlock();
    run();
    return;
  }
  pool.besideCv.wait(lock, [this] { return state_ == State::kDone; });
}

bool ReadAhead::warm() { return !coldHint.load(std::memory_order_relaxed); }

bool ReadAhead::followsAJob() const {
  Pool& pool = Pool::get();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return job_->before != nullptr;
}

bool ReadAhead::worthIt(uint32_t numFiles) {
  if (numFiles < kLeast) return false;
  return numFiles >= kLeastWarm || coldHint.load(std::memory_order_relaxed);
}

void ReadAhead::searchesToCome(std::vector<std::string> hostDirs,
                               std::string pattern) {
  DirsAhead& ahead = dirsAhead();
  const bool any = !hostDirs.empty();
  {
    std::lock_guard<std::mutex> lock(ahead.mutex);
    ahead.dirs = std::move(hostDirs);
    ahead.pattern = std::move(pattern);
    ahead.next = 0;
    dirsPending.store(any);
  }
  if (!poolMade.load() || !any) return;
  // Workers that found nothing to do are waiting: a cold pool's take them.
  Pool& pool = Pool::get();
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.workChanged();
}

void ReadAhead::searchStarts(const std::string& hostDir) {
  if (!dirsPending.load()) return;
  DirsAhead& ahead = dirsAhead();
  std::lock_guard<std::mutex> lock(ahead.mutex);
  for (size_t i = ahead.next; i < ahead.dirs.size(); ++i) {
    if (ahead.dirs[i] == hostDir) {
      ahead.next = i + 1;
      dirsPending.store(ahead.next < ahead.dirs.size());
      break;
    }
  }
}

std::string ReadAhead::nextSearch() {
  DirsAhead& ahead = dirsAhead();
  std::lock_guard<std::mutex> lock(ahead.mutex);
  return ahead.next < ahead.dirs.size() ? ahead.dirs[ahead.next]
                                        : std::string();
}

unsigned ReadAhead::numDirsReadAhead() { return numDirsRead.load(); }

unsigned ReadAhead::numRestingWakeUps() { return numRestingWoken.load(); }

void ReadAhead::noteColdRead() {
  // No pool is started for this: it starts cold when it comes.
  coldHint.store(true);
  if (!poolMade.load()) return;
  Pool& pool = Pool::get();
  bool turnedCold;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    turnedCold = pool.noteCache(1, 1);
  }
  if (turnedCold) pool.turnedCold();
}

std::unique_ptr<ReadAhead> ReadAhead::start(std::unique_ptr<AheadWork> work,
                                            uint32_t numFiles) {
  if (!worthIt(numFiles) || !read_ahead_host::mayHoldFiles()) return nullptr;
  Pool& pool = Pool::get();
  auto* job = new Job(std::move(work), numFiles);
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.current = job;
    pool.next = nullptr;  // its search fills its files itself
    pool.workChanged();
  }
  return std::unique_ptr<ReadAhead>(new ReadAhead(job));
}

std::unique_ptr<ReadAhead> ReadAhead::startAfter(
    const ReadAhead& before, std::unique_ptr<AheadWork> work,
    uint32_t numFiles) {
  if (!worthIt(numFiles) || !read_ahead_host::mayHoldFiles()) return nullptr;
  Pool& pool = Pool::get();
  std::lock_guard<std::mutex> lock(pool.mutex);
  Job* first = before.job_;
  if (pool.current != first || first->after != nullptr ||
      pool.next != nullptr) {
    return nullptr;
  }
  auto* job = new Job(std::move(work), numFiles);
  job->base = first->slotOf(first->numFiles);
  job->before = first;
  first->after = job;
  pool.next = job;
  pool.workChanged();
  return std::unique_ptr<ReadAhead>(new ReadAhead(job));
}

ReadAhead::~ReadAhead() {
  Pool& pool = Pool::get();
  std::unique_lock<std::mutex> lock(pool.mutex);
  job_->stopped = true;
  pool.leftCv.wait(lock, [this] { return job_->numInside == 0; });
  // No worker is inside the job now, nor can one come: every file marked
  // and not taken is this thread's to close. A job started after it stays
  // behind it meanwhile, so that it fills none of the slots they are in.
  lock.unlock();
  for (uint32_t slot = 0; slot < kWindow; ++slot) {
    const uint32_t mark = job_->marks[slot].load(std::memory_order_acquire);
    if (mark > numTaken_) job_->work->drop(slot);
  }
  lock.lock();
  if (pool.current == job_) {
    // The job after it, if any, has all its slots now.
    pool.current = pool.next != nullptr && pool.next->before == job_
                       ? std::exchange(pool.next, nullptr)
                       : nullptr;
  } else if (pool.next == job_) {
    pool.next = nullptr;
  }
  if (job_->after != nullptr) job_->after->before = nullptr;
  if (job_->before != nullptr) job_->before->after = nullptr;
  if (pool.current != nullptr) pool.workChanged();
  lock.unlock();
  delete job_;
}

uint32_t ReadAhead::take() {
  Job& job = *job_;
  const uint32_t c = numTaken_++;
  const uint32_t slot = job.slotOf(c);
  std::atomic<uint32_t>& mark = job.marks[slot];
  // Every kWakeEvery files (and whenever its file is not there yet) the
  // search gives back the slots it has taken since.
  if (mark.load(std::memory_order_acquire) == c + 1 &&
      c - numGivenBack_ < kWakeEvery) {
    return slot;
  }
  Pool& pool = Pool::get();
  bool turnedCold = false;
  std::unique_lock<std::mutex> lock(pool.mutex);
  job.numFreed = numGivenBack_ = c;
  if (job.claimable() || (job.after != nullptr && job.after->claimable())) {
    pool.workChanged();
  }
  // Polls of the mark made so far. On one processor none are made: the
  // worker can mark the file only once this thread gives the processor up
  // (10,000 files from the disk: 44 ms of user time with the polls, 25
  // without).
  int spins = pool.onOneProcessor() ? kSpins : 0;
  for (;;) {
    const uint32_t seen = mark.load(std::memory_order_acquire);
    if (seen == c + 1) break;
    // No worker has come to it, or one has it in hand and a later file is
    // free to fill meanwhile: the search fills it itself. Else it watches
    // the mark a while, then sleeps on it.
    if (job.numClaimed == c || job.claimable()) {
      const uint32_t fill = job.numClaimed++;
      lock.unlock();
      const bool wasCold = job.work->fill(fill, job.slotOf(fill), 0);
      job.marks[job.slotOf(fill)].store(fill + 1, std::memory_order_release);
      lock.lock();
      turnedCold = pool.noteCache(wasCold ? 1 : 0, 1) || turnedCold;
      continue;
    }
    if (spins < kSpins) {
      lock.unlock();
      while (++spins < kSpins && mark.load(std::memory_order_relaxed) == seen) {
        relax();
      }
      lock.lock();
      continue;
    }
    // Asleep is said before the mark is looked at again, and a worker looks
    // at it after its mark (both sequentially consistent): either the
    // search sees the mark, or the worker sees it asleep and wakes it,
    // taking the lock first so that the wake-up cannot come before the wait.
    job.searchAsleep.store(true);
    if (mark.load() == seen) pool.markCv.wait(lock);
    job.searchAsleep.store(false);
  }
  const bool moreWorkers = pool.cold() && pool.numThreads() < kColdWorkers;
  lock.unlock();
  if (moreWorkers) pool.startWorkers(kColdWorkers);
  if (turnedCold || moreWorkers) pool.turnedCold();
  return slot;
}
