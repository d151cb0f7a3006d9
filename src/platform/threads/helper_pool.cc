#include "platform/threads/helper_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/disk/read_ahead.h"
#include "platform/threads/helper_start.h"

namespace {

// Never destroyed: a helper may still be finishing a task when the program
// ends, and the end of the process ends it.
class Pool {
 public:
  static Pool& get() {
    static Pool* pool = new Pool;
    return *pool;
  }

  bool run(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (numIdle_ == tasks_.size() && numThreads_ < kMostThreads) {
      lock.unlock();
      const bool started = startThread();
      lock.lock();
      // Without a thread of its own, a task waits for one that has one.
      if (!started && numThreads_ == 0) return false;
    }
    tasks_.push_back(std::move(task));
    workCv_.notify_one();
    return true;
  }

 private:
  bool startThread() {
    struct Start {
      Pool* pool;
      bool started;
    } start{this, false};
    startHelperThreads(
        [](void* arg) {
          auto* s = static_cast<Start*>(arg);
          // Counted as idle before it runs, so that the next run() sees it.
          std::lock_guard<std::mutex> lock(s->pool->mutex_);
          try {
            std::thread([pool = s->pool] { pool->serve(); }).detach();
            ++s->pool->numIdle_;
            ++s->pool->numThreads_;
            s->started = true;
          } catch (const std::system_error&) {
          }
        },
        &start);
    return start.started;
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      workCv_.wait(lock, [this] { return !tasks_.empty(); });
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      --numIdle_;
      lock.unlock();
      task();
      task = nullptr;  // what it holds goes before the thread waits again
      lock.lock();
      ++numIdle_;
    }
  }

  std::mutex mutex_;
  std::condition_variable workCv_;
  std::deque<std::function<void()>> tasks_;
  size_t numIdle_ = 0;  // threads waiting, or started and not yet waiting
  size_t numThreads_ = 0;
  // A task that ends just as its caller posts the next finds its thread not
  // yet idle: a new one is started, but never past this many.
  static constexpr size_t kMostThreads = 32;
};

}  // namespace

unsigned numHelpers(unsigned most) {
  if (!read_ahead_host::mayHoldFiles()) return 0;
  const unsigned cpus = read_ahead_host::numProcessors();
  return cpus > 1 ? std::min(most, cpus - 1) : 0;
}

bool runOnHelper(std::function<void()> task) {
  return Pool::get().run(std::move(task));
}

void runInParts(unsigned numParts, unsigned numHelpers,
                const std::function<void(unsigned part)>& work) {
  // Shared with the helpers' tasks, which may start after the caller has
  // done every part itself: they then claim none, and never call work.
  struct Parts {
    const std::function<void(unsigned)>* work;  // the caller's, while it waits
    unsigned numParts;
    std::atomic<unsigned> next{0};
    std::mutex mutex;
    std::condition_variable doneCv;
    unsigned numDone = 0;  // under the mutex
    void run() {
      for (;;) {
        const unsigned part = next.fetch_add(1);
        if (part >= numParts) return;
        (*work)(part);
        {
          std::lock_guard<std::mutex> hold(mutex);
          ++numDone;
        }
        doneCv.notify_all();
      }
    }
  };
  if (numParts == 0) return;
  auto parts = std::make_shared<Parts>();
  parts->work = &work;
  parts->numParts = numParts;
  for (unsigned i = 0; i < std::min(numHelpers, numParts - 1); ++i) {
    if (!runOnHelper([parts] { parts->run(); })) break;
  }
  parts->run();
  std::unique_lock<std::mutex> hold(parts->mutex);
  parts->doneCv.wait(hold, [&] { return parts->numDone == numParts; });
}

void yieldToOthers() { std::this_thread::yield(); }
