// A search's files opened and first read on helper threads, ahead of the
// search that takes them one by one, in order: a run that probes file after
// file finds each open, its head and its tail already read, while the
// helpers' system calls run beside its own. The queue is the same on every
// OS; each OS supplies only the opening and reading of one file (an
// AheadWork) and the few host facts below.
//
// Who owns what, when. A search's files are numbered 0, 1, 2... in the
// order it takes them; file c lives in slot c % kWindow of its job. One
// mutex (the pool's) guards every job's counters; a slot's contents pass
// from hand to hand by its mark alone:
//   - claiming: any thread (a worker, or the search when no worker has come
//     to it) may claim, under the lock, the next files not yet claimed,
//     while they are fewer than kWindow ahead of the slots the search has
//     given back. A claimed file's slot is its claimer's alone, outside the
//     lock. Workers claim a run of files at once (kBatch): the lock is
//     taken twice a run, not twice a file.
//   - marking: once the file is in the slot, its filler stores the file's
//     number in the slot's mark (release), and from then the slot is the
//     search's: it sees the mark (acquire) without the lock, takes the
//     file out, and touches nobody else's slot.
//   - giving back: every few files, and whenever it must wait, the search
//     tells the queue (under the lock) how far it has taken: those slots
//     are free again for the files kWindow further on. A warm worker with
//     nothing to claim polls a count of such changes (bumped under the
//     lock) a little while before it sleeps, when there are two workers or
//     more; the search wakes only the
//     sleepers, and a poller that sees the count move takes the lock again
//     and looks. The poller holds nothing of any job meanwhile. The
//     workers only a cold run uses rest apart while the run is warm: only
//     its turning cold wakes them.
//   - asking ahead: while files come from the disk, a worker with no file
//     to claim may claim, under the lock, the next files beyond the window
//     for prefetch() alone: it asks the disk for them and holds nothing
//     after, so no slot is touched; their fills come later, as above.
// A job started after another (startAfter: the next directory of a run,
// begun while the search before takes in its last files) numbers its files
// on from the other's last slot, and a file of it may be claimed only once
// the other's search has given back the slot it takes (checked under the
// lock with the other's counters, which it may read while both are on);
// workers come to it when the other has nothing left to claim. When the
// other has ended, it becomes the job served, its whole window its own. Its
// search takes its first file only after the other has ended.
// A stopped search gives its files back: the end of a job (~ReadAhead)
// marks it stopped, so that nothing more is claimed and the workers leave
// it, and waits until no worker is inside it (between a claim and the last
// mark of its run, or around its prefetches). Then every slot marked and
// not taken is the search's to close (AheadWork::drop); a job started after
// it is handed the whole window only once those are closed, as its files
// would take their slots. The job is destroyed on the search's thread: no
// worker ever holds a job that is gone, or destroys one.
// Work beside the search (the listing of the next directory a run searches)
// goes to the first worker, before any file: queued under the lock; the
// thread that moves it from queued to running (a worker, or the one that
// needs it done and finds it still queued) owns it until it marks it done,
// under the lock again, and whoever waits for it sees that mark.
// The directories a run will search next (searchesToCome) belong to no
// job: a worker with nothing to claim takes the next one's path, a copy,
// under their own lock, and reads it holding nothing of any job.
// Shutdown is safe because the pool is never torn down: its threads wait for
// work until the process ends, holding nothing; a worker in a slow open at
// the program's end holds up nothing, as no job waits for it but its own
// search's end.
#ifndef QUAVRIX_PLATFORM_DISK_READ_AHEAD_H_
#define QUAVRIX_PLATFORM_DISK_READ_AHEAD_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One search's files, as an OS opens and first reads them.
class AheadWork {
 public:
  virtual ~AheadWork() = default;
  // Opens and reads file number `file` into slot `slot`; true when it had
  // to wait for the disk (its head was not in the page cache). Runs on any
  // thread, never on two at once for one slot; `thread` says which (0 the
  // search's, below ReadAhead::kMostThreads), so that each may keep what it
  // needs of its own until the work is destroyed.
  virtual bool fill(uint32_t file, uint32_t slot, unsigned thread) = 0;
  // Closes what slot `slot` holds: a file filled and never taken out.
  // Harmless on a slot whose file was taken out.
  virtual void drop(uint32_t slot) = 0;
  // Asks the disk for file number `file` ahead of its fill, and holds
  // nothing once it returns: its later fill finds it in the page cache, or
  // on its way there. True when it was not there. Any thread, as fill().
  virtual bool prefetch(uint32_t /*file*/, unsigned /*thread*/) {
    return false;
  }
};

class ReadAhead {
 public:
  // Files read ahead of the one taken: enough to ride out a slow open, few
  // enough that the slots stay small.
  static constexpr uint32_t kWindow = 64;
  // The search's thread and the most workers there may be.
  static constexpr unsigned kMostThreads = 16;

  // Fewer files than this, while they come from the page cache, are opened
  // by the search itself: waking workers for an album's ten songs, and
  // waiting on them, costs more than the opens they take over.
  static constexpr uint32_t kLeastWarm = 32;

  // Whether a search of numFiles files is worth reading ahead: not for a
  // handful, nor for fewer than kLeastWarm unless files have lately had to
  // come from the disk.
  static bool worthIt(uint32_t numFiles);
  // Reads ahead numFiles files of `work`, in order. nullptr when that is not
  // worth it, or the host allows no helpers (a low limit on open files).
  static std::unique_ptr<ReadAhead> start(std::unique_ptr<AheadWork> work,
                                          uint32_t numFiles);
  // Reads ahead numFiles files of `work` after those of `before` (the
  // newest job, not yet stopped), in the same slots: its files take the
  // slots after before's last, each once before's search has given it
  // back, and the workers come to them when before has none left to claim.
  // The two works must share their slots (the AheadWork's own affair).
  // nullptr when not worth it, or before is not the newest job or already
  // has one after it.
  static std::unique_ptr<ReadAhead> startAfter(const ReadAhead& before,
                                               std::unique_ptr<AheadWork> work,
                                               uint32_t numFiles);
  // Whether files lately came from the page cache.
  static bool warm();
  // A stream opened without the read-ahead found its head not in the page
  // cache: from now on small searches are read ahead too, until the
  // workers' fills find the page cache warm again.
  static void noteColdRead();
  // The directories (host paths) a run will search next for a DOS pattern,
  // in order: while files come from the disk, idle workers read their
  // listings and ask for their first matching files ahead, so that the
  // disk is kept busy from one directory's search to the next. Replaces
  // the directories given before.
  static void searchesToCome(std::vector<std::string> hostDirs,
                             std::string pattern);
  // A search of hostDir begins: it and the directories before it in the
  // list are no more worth reading ahead.
  static void searchStarts(const std::string& hostDir);
  // The directory of that list searched after the one begun last; empty
  // when none is left.
  static std::string nextSearch();
  // The directories read ahead so far (for tests).
  static unsigned numDirsReadAhead();
  // The times a worker that only a cold run uses woke while the run was
  // warm, or to serve it once cold (for tests).
  static unsigned numRestingWakeUps();

  // Stops the job and gives its files back (see above).
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Whether the job this one was started after is still on: its search
  // must not take a file until it is not (it would wait on that job's).
  bool followsAJob() const;

  // The number of the file take() gives next; numFiles after the last.
  uint32_t numTaken() const { return numTaken_; }
  // The slot of the next file, filled: filled here when no worker has taken
  // it up. Its contents are the caller's until the next take().
  uint32_t take();

  // The helpers a warm run uses beside the search's own thread (0 on one
  // processor); more are woken while files come from the disk.
  static unsigned warmWorkers();

  struct Job;  // the search's and the workers' shared state

  // Work done on a helper while the caller goes on, or by the caller when
  // no helper has begun it by the time it is needed.
  class Beside {
   public:
    explicit Beside(std::function<void()> work) : work_(std::move(work)) {}
    // Returns once the work is done, doing it here if it is still queued.
    void finish();

    // The pool's: runs the work, and says so (without the pool's lock held).
    void run();
    enum class State { kQueued, kRunning, kDone };
    State state_ = State::kQueued;  // under the pool's mutex

   private:
    std::function<void()> work_;
  };
  // Queues work for a helper; nullptr when there are no helpers (one
  // processor, or a low limit on open files): the caller does it itself.
  // The work and what it holds may be destroyed on either thread.
  static std::shared_ptr<Beside> beside(std::function<void()> work);

 private:
  explicit ReadAhead(Job* job) : job_(job) {}
  Job* job_;
  uint32_t numTaken_ = 0;
  uint32_t numGivenBack_ = 0;  // slots of the files before it are free
};

// Supplied by each OS (posix_read_ahead_host.cc, windows_read_ahead_host.cc).
namespace read_ahead_host {
// The processors this process may run on.
unsigned numProcessors();
// False when helpers must not hold files open (a low limit on open files).
bool mayHoldFiles();
// Reads the listing of hostDir (a directory to be searched) and asks the
// disk for the heads of the first numFiles regular files (at most kWindow)
// its search will take, those whose names match the DOS pattern, in the
// search's order; holds nothing after. Does nothing where that cannot be
// done cheaply.
void readDirAhead(const std::string& hostDir, const std::string& pattern,
                  unsigned numFiles);
// Runs start(arg), which starts threads, with the mask those threads must
// be born with: only the asynchronous signals blocked, so that the main
// thread takes them and a fault on a helper still reaches its handler.
void startHelpers(void (*start)(void* arg), void* arg);
}  // namespace read_ahead_host

#endif  // QUAVRIX_PLATFORM_DISK_READ_AHEAD_H_
