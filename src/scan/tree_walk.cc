#include "scan/tree_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/disk/tree_reader.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"
#include "platform/threads/helper_pool.h"
#include "scan/probe_file.h"

namespace {

constexpr const char* kPattern = "*.mp3";

std::string joinDos(const std::string& dir, const char* name) {
  std::string path = dir;
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + name;
}

void reportDir(const TreeWalk& walk, const std::string& dosDir,
               PlatformError why) {
  TreeFault fault;
  fault.isDir = true;
  fault.dosPath = dosDir;
  if (!disk().hostPath(dosDir.c_str(), &fault.hostPath)) {
    fault.hostPath.clear();
  }
  fault.why = why;
  walk.onFault(fault);
}

// A song to the walk's callbacks, on the walk's thread.
bool handSong(const TreeWalk& walk, const TreeSong& song) {
  if (!walk.prepare || !walk.onPrepared) return walk.onSong(song);
  thread_local std::string text;
  text.clear();
  walk.prepare(song, &text);
  return walk.onPrepared(text);
}

// The songs of the current directory, dosDir, through one buffer for them all.
// False when onSong stopped the walk; *listed false when the directory could
// not be searched.
bool walkSongs(const std::string& dosDir, const TreeWalk& walk,
               std::vector<uint8_t>* whole, bool* listed) {
  *listed = true;
  FindBlock myFile;
  int done = disk().findFirst(kPattern, &myFile);
  if (done != 0 && myFile.ff_error != PlatformError::kNone) {
    *listed = false;
    reportDir(walk, dosDir, myFile.ff_error);
    return true;
  }
  // One tag buffer and one song for the whole directory, as in a build run.
  uint8_t tempFile[kId3Size];
  TreeSong song;
  song.dosDir = dosDir;
  for (; done == 0; done = disk().findNext(&myFile)) {
    PlatformError why = PlatformError::kOther;
    const ProbeResult result = probeSong(myFile, tempFile, whole, &song.record,
                                         &song.time, &song.timeKnown, &why);
    if (!disk().hostPath(myFile.ff_name, &song.hostPath)) {
      song.hostPath.clear();
    }
    if (result != ProbeResult::kWritten) {
      TreeFault fault;
      fault.dosPath = joinDos(dosDir, myFile.ff_name);
      fault.hostPath = song.hostPath;
      fault.why = why;
      walk.onFault(fault);
      continue;
    }
    if (!handSong(walk, song)) return false;
  }
  return true;
}

// The walk through the Disk's own calls, for a disk with no tree reader.
bool walkSerial(const std::string& dosDir, const TreeWalk& walk) {
  // Directories still to walk, the next one last: each by its DOS path of
  // 8.3 names, for the listing, and by a path of host names where the
  // disk's parser takes them, which it finds without an alias lookup.
  struct Pending {
    std::string dos;
    std::string host;
  };
  std::string hostDir;
  if (!disk().hostPath(dosDir.c_str(), &hostDir)) hostDir = dosDir;
  std::vector<Pending> pending{{dosDir, hostDir}};
  std::vector<Pending> subs;
  std::vector<uint8_t> whole;  // a small song read whole, for its time
  while (!pending.empty()) {
    const Pending dir = std::move(pending.back());
    pending.pop_back();
    if (!disk().changeDir(dir.host.c_str()) &&
        !disk().changeDir(dir.dos.c_str())) {
      reportDir(walk, dir.dos, disk().lastError());
      continue;
    }
    bool listed = false;
    if (!walkSongs(dir.dos, walk, &whole, &listed)) return false;
    if (!listed) continue;
    std::unique_ptr<DirListing> listing = disk().openDir(dir.host.c_str());
    if (!listing) listing = disk().openDir(dir.dos.c_str());
    if (!listing) {
      reportDir(walk, dir.dos, disk().lastError());
      continue;
    }
    subs.clear();
    DirItem item;
    while (listing->nextItem(&item)) {
      if (!item.isDir || item.skipped) continue;
      // A host name that holds a separator of DOS paths goes by its alias.
      const bool plain =
          !item.hostName.empty() &&
          item.hostName.find_first_of("\\/") == std::string::npos;
      subs.push_back(
          {joinDos(dir.dos, item.name),
           joinDos(dir.host, plain ? item.hostName.c_str() : item.name)});
    }
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
      pending.push_back(std::move(*it));
    }
  }
  return true;
}

// Helpers beside the walk's thread, at most.
constexpr unsigned kMostHelpers = 6;
// Yields while the walk's thread waits awake for a helper's task.
constexpr int kSpins = 200;
// Tasks handed over before helpers held back by the look-ahead are woken.
constexpr size_t kWakeAfter = 8;

// The walk over a tree reader: each directory is a task that lists it and
// probes its first songs, a big directory's further songs tasks of their
// own, run on helper threads in walk order as far as the look-ahead allows,
// while this thread hands what they found to the walk's callbacks strictly
// in walk order, and runs tasks itself rather than wait for one.
//
// The tasks form a tree whose preorder is the walk's order: a listing task's
// followers are its directory's further song tasks, then one listing task
// per subdirectory. A task's key is its path in that tree, so keys compare
// in walk order. Under the walk's mutex: the waiting set, each task's
// started and done flags, its followers once done, and the counts. A task's
// findings and followers are its runner's alone until it is marked done,
// and this thread's after.
class ParallelWalk {
 public:
  ParallelWalk(const TreeReader& reader, const TreeWalk& walk)
      : reader_(reader), walk_(walk), pattern_(compileDosPattern(kPattern)) {}

  bool run(const std::string& dosDir, const std::string& hostDir,
           unsigned numHelpers) {
    auto root = std::make_unique<Task>();
    root->dir = std::make_shared<Dir>();
    root->dir->dos = dosDir;
    root->dir->host = hostDir;
    root->lists = true;
    waiting_.insert(root.get());
    for (unsigned i = 0; i < numHelpers; ++i) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++numHelpersIn_;
      if (!runOnHelper([this] { help(); })) {
        --numHelpersIn_;
        break;
      }
    }
    // Tasks still to hand over, the next one last; what they own lives
    // until the helpers have left.
    std::vector<std::unique_ptr<Task>> pending;
    pending.push_back(std::move(root));
    bool whole = true;
    bool handed = false;  // a task handed over, not yet counted off
    while (!pending.empty()) {
      Task* task = pending.back().get();
      std::unique_lock<std::mutex> lock(mutex_);
      if (handed) countOff();
      while (!task->done) {
        // Not begun: this thread's to run, whatever the look-ahead; begun
        // on a helper: this thread runs the next task meanwhile, if any.
        Task* run = !task->started ? task
                    : !waiting_.empty() && numAhead_ < kTreeLookAhead
                        ? *waiting_.begin()
                        : nullptr;
        if (run != nullptr) {
          waiting_.erase(run);
          run->started = true;
          ++numAhead_;
          lock.unlock();
          runTask(run);
          lock.lock();
          finish(run);
          continue;
        }
        // A helper's task is mostly near its end: waiting for it awake
        // spares the helper waking this thread, which costs it more than
        // the wait.
        lock.unlock();
        for (int spin = 0;
             spin < kSpins && !task->done.load(std::memory_order_acquire);
             ++spin) {
          yieldToOthers();
        }
        lock.lock();
        if (!task->done) {
          awaited_ = task;
          doneCv_.wait(lock, [task] { return task->done.load(); });
          awaited_ = nullptr;
        }
      }
      lock.unlock();
      if (!handOver(*task)) {
        whole = false;
        break;
      }
      handed = true;
      std::unique_ptr<Task> done = std::move(pending.back());
      pending.pop_back();
      for (auto it = done->next.rbegin(); it != done->next.rend(); ++it) {
        pending.push_back(std::move(*it));
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    workCv_.notify_all();
    doneCv_.wait(lock, [this] { return numHelpersIn_ == 0; });
    return whole;
  }

 private:
  // A directory as its tasks share it: the listing is written by its
  // listing task before any other task of it exists.
  struct Dir {
    std::string dos;
    std::string host;
    std::unique_ptr<TreeDir> listed;
    std::vector<size_t> songs;  // the items that are songs
  };

  struct Found {
    bool isFault = false;
    TreeSong song;       // without a prepare
    size_t textEnd = 0;  // with one: its text ends there in the task's texts
    TreeFault fault;
  };

  struct Task {
    std::vector<uint32_t> key;
    std::shared_ptr<Dir> dir;
    bool lists = false;  // the listing, and the first songs
    size_t first = 0;    // its songs: dir->songs[first, end)
    size_t end = 0;
    // Set under the mutex; read without it too, to wait awake.
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::vector<Found> found;
    std::string texts;  // what prepare made of its songs, back to back
    std::vector<std::unique_ptr<Task>> next;  // its followers, once done
  };

  struct ByKey {
    bool operator()(const Task* a, const Task* b) const {
      return a->key < b->key;
    }
  };

  void help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while (!stopping_ && (waiting_.empty() || numAhead_ >= kTreeLookAhead)) {
        ++numIdle_;
        workCv_.wait(lock);
        --numIdle_;
      }
      if (stopping_) break;
      Task* task = *waiting_.begin();
      waiting_.erase(waiting_.begin());
      task->started = true;
      ++numAhead_;
      lock.unlock();
      runTask(task);
      lock.lock();
      finish(task);
    }
    if (--numHelpersIn_ == 0) doneCv_.notify_all();
  }

  // With the mutex held, for a task handed over: helpers held back by the
  // look-ahead go on once a few tasks are free, not one at each.
  void countOff() {
    if (numAhead_-- == kTreeLookAhead - kWakeAfter && numIdle_ > 0) {
      workCv_.notify_all();
    }
  }

  // With the mutex held: the task's findings are this thread's to hand over
  // and its followers are free to run.
  void finish(Task* task) {
    task->done = true;
    for (const std::unique_ptr<Task>& follower : task->next) {
      waiting_.insert(follower.get());
    }
    // As many helpers woken as there are tasks for them; the walk's thread
    // only when it waits for this one.
    for (size_t n = std::min<size_t>(task->next.size(), numIdle_); n > 0; --n) {
      workCv_.notify_one();
    }
    if (awaited_ == task) doneCv_.notify_one();
  }

  void runTask(Task* task) {
    Dir& dir = *task->dir;
    if (task->lists && !list(task)) return;
    // One tag buffer and one whole-song buffer per thread, from song to song.
    thread_local std::vector<uint8_t> whole;
    thread_local TreeSong song;  // its strings' room kept from song to song
    const bool prepared = walk_.prepare && walk_.onPrepared;
    uint8_t tempFile[kId3Size];
    FindBlock myFile;
    song.dosDir = dir.dos;
    task->found.reserve(task->end - task->first);
    for (size_t k = task->first; k < task->end; ++k) {
      const size_t index = dir.songs[k];
      const DirItem& item = dir.listed->items()[index];
      PlatformError why = PlatformError::kNone;
      std::unique_ptr<File> file =
          dir.listed->open(index, &myFile.ff_fsize, &why);
      if (!file && why == PlatformError::kNone) continue;  // no file now
      Found found;
      song.hostPath = reader_.join(dir.host, item.hostName);
      if (file) {
        std::memcpy(myFile.ff_name, item.name, kDosNameSize);
        const ProbeResult result =
            probeOpenSong(file.get(), myFile, item.hostName, tempFile, &whole,
                          &song.record, &song.time, &song.timeKnown, &why);
        if (result == ProbeResult::kWritten) {
          if (prepared) {
            walk_.prepare(song, &task->texts);
            found.textEnd = task->texts.size();
          } else {
            found.song = song;
          }
          task->found.push_back(std::move(found));
          continue;
        }
      }
      found.isFault = true;
      found.fault.dosPath = joinDos(dir.dos, item.name);
      found.fault.hostPath = song.hostPath;
      found.fault.why = why;
      task->found.push_back(std::move(found));
    }
  }

  // The listing task's own work: lists the directory, takes its first songs
  // and makes its followers. False when the directory could not be read.
  bool list(Task* task) {
    Dir& dir = *task->dir;
    PlatformError why = PlatformError::kOther;
    dir.listed = reader_.openDir(dir.host, &why);
    if (!dir.listed) {
      Found found;
      found.isFault = true;
      found.fault.isDir = true;
      found.fault.dosPath = dir.dos;
      found.fault.hostPath = dir.host;
      found.fault.why = why;
      task->found.push_back(std::move(found));
      return false;
    }
    const std::vector<DirItem>& items = dir.listed->items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i].isDir && !items[i].skipped &&
          matchDosPattern(pattern_, items[i].name)) {
        dir.songs.push_back(i);
      }
    }
    task->end = std::min(dir.songs.size(), kTreeSongsPerTask);
    const auto follow = [task](std::unique_ptr<Task> next) {
      next->key = task->key;
      next->key.push_back(static_cast<uint32_t>(task->next.size()));
      task->next.push_back(std::move(next));
    };
    for (size_t k = task->end; k < dir.songs.size(); k += kTreeSongsPerTask) {
      auto more = std::make_unique<Task>();
      more->dir = task->dir;
      more->first = k;
      more->end = std::min(dir.songs.size(), k + kTreeSongsPerTask);
      follow(std::move(more));
    }
    for (const DirItem& item : items) {
      if (!item.isDir || item.skipped) continue;
      auto sub = std::make_unique<Task>();
      sub->dir = std::make_shared<Dir>();
      sub->dir->dos = joinDos(dir.dos, item.name);
      sub->dir->host = reader_.join(dir.host, item.hostName);
      sub->lists = true;
      follow(std::move(sub));
    }
    return true;
  }

  // On this thread, in walk order. False when onSong stopped the walk.
  bool handOver(const Task& task) {
    const bool prepared = walk_.prepare && walk_.onPrepared;
    const std::string_view texts = task.texts;
    size_t at = 0;
    for (const Found& found : task.found) {
      if (found.isFault) {
        walk_.onFault(found.fault);
      } else if (prepared) {
        if (!walk_.onPrepared(texts.substr(at, found.textEnd - at))) {
          return false;
        }
        at = found.textEnd;
      } else if (!walk_.onSong(found.song)) {
        return false;
      }
    }
    return true;
  }

  const TreeReader& reader_;
  const TreeWalk& walk_;
  const DosPattern pattern_;
  std::mutex mutex_;
  std::condition_variable workCv_;  // for helpers: a task, or the end
  std::condition_variable doneCv_;  // for this thread: a task done, or left
  std::set<Task*, ByKey> waiting_;  // made and not begun
  size_t numAhead_ = 0;             // begun and not handed over
  size_t numIdle_ = 0;              // helpers waiting for a task
  const Task* awaited_ = nullptr;   // what the walk's thread waits for
  unsigned numHelpersIn_ = 0;
  bool stopping_ = false;
};

}  // namespace

bool walkTree(const std::string& dosDir, const TreeWalk& walk) {
  const TreeReader* reader = disk().treeReader();
  std::string hostDir;
  if (reader == nullptr || !disk().hostPath(dosDir.c_str(), &hostDir)) {
    return walkSerial(dosDir, walk);
  }
  ParallelWalk parallel(*reader, walk);
  return parallel.run(dosDir, hostDir, numHelpers(kMostHelpers));
}
