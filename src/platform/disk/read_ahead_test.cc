#include "platform/disk/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"

namespace {

// A search's files as numbers: a slot holds the number of the file filled
// into it, or -1 once it is taken out or dropped. Every fill, take and drop
// is counted per file, so that a file filled twice, lost or closed twice
// shows.
struct Counts {
  explicit Counts(uint32_t n) : filled(n), dropped(n) {}
  std::vector<std::atomic<int>> filled;
  std::vector<std::atomic<int>> dropped;
  std::atomic<bool> destroyedOnSearchThread{false};
  std::thread::id searchThread = std::this_thread::get_id();
};

// The slots of a work, or of two that share them (ReadAhead::startAfter).
struct NumberSlots {
  NumberSlots() {
    for (auto& slot : files) slot = -1;
  }
  std::atomic<int> files[ReadAhead::kWindow];
};

class NumberWork : public AheadWork {
 public:
  explicit NumberWork(Counts* counts,
                      std::shared_ptr<NumberSlots> slots = nullptr)
      : counts_(counts),
        shared_(slots ? std::move(slots) : std::make_shared<NumberSlots>()),
        slots_(shared_->files) {}
  std::shared_ptr<NumberSlots> slots() const { return shared_; }
  ~NumberWork() override {
    counts_->destroyedOnSearchThread =
        std::this_thread::get_id() == counts_->searchThread;
  }

  bool fill(uint32_t file, uint32_t slot, unsigned thread) override {
    EXPECT_LT(thread, ReadAhead::kMostThreads);
    EXPECT_EQ(slots_[slot], -1) << "slot " << slot << " still holds a file";
    // Now and then a slow open, so that the search overtakes its workers.
    if (file % 37 == 5) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ++counts_->filled[file];
    slots_[slot] = static_cast<int>(file);
    return false;
  }

  void drop(uint32_t slot) override {
    if (slots_[slot] >= 0) ++counts_->dropped[slots_[slot]];
    slots_[slot] = -1;
  }

  int takeOut(uint32_t slot) { return slots_[slot].exchange(-1); }

 private:
  Counts* counts_;
  std::shared_ptr<NumberSlots> shared_;
  std::atomic<int>* slots_;
};

// Starts a job of numFiles files of `work` and takes its first numTaken,
// each in order.
void startTaking(std::unique_ptr<NumberWork> work, uint32_t numFiles,
                 uint32_t numTaken, std::unique_ptr<ReadAhead>* ahead) {
  NumberWork* numbers = work.get();
  *ahead = ReadAhead::start(std::move(work), numFiles);
  ASSERT_NE(*ahead, nullptr);
  for (uint32_t i = 0; i < numTaken; ++i) {
    ASSERT_EQ(numbers->takeOut((*ahead)->take()), static_cast<int>(i));
  }
}

// Each file is filled once and given to the search once, in order, whether
// the search takes them all or stops early; a file not taken is closed
// once; and the work is destroyed on the search's thread, after the last
// worker has left it.
TEST(ReadAhead, EveryFileOnceInOrderAndTheUntakenGivenBack) {
  struct Case {
    uint32_t numFiles;
    uint32_t numTaken;
  } cases[] = {{ReadAhead::kLeastWarm, ReadAhead::kLeastWarm},
               {64, 64},
               {1000, 1000},
               {1000, 10},
               {300, 0},
               {3000, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.numFiles << " files, " << c.numTaken << " taken");
    Counts counts(c.numFiles);
    auto work = std::make_unique<NumberWork>(&counts);
    NumberWork* numbers = work.get();
    std::unique_ptr<ReadAhead> ahead =
        ReadAhead::start(std::move(work), c.numFiles);
    ASSERT_NE(ahead, nullptr);
    for (uint32_t i = 0; i < c.numTaken; ++i) {
      ASSERT_EQ(ahead->numTaken(), i);
      ASSERT_EQ(numbers->takeOut(ahead->take()), static_cast<int>(i));
    }
    ahead.reset();
    EXPECT_TRUE(counts.destroyedOnSearchThread);
    for (uint32_t i = 0; i < c.numFiles; ++i) {
      const int filled = counts.filled[i];
      const int dropped = counts.dropped[i];
      if (i < c.numTaken) {
        ASSERT_EQ(filled, 1) << "file " << i;
        ASSERT_EQ(dropped, 0) << "file " << i;
      } else {
        // Filled ahead and given back, or never filled.
        ASSERT_EQ(filled, dropped) << "file " << i;
        ASSERT_LE(filled, 1) << "file " << i;
      }
    }
  }
}

// A job started after another takes the slots after the other's last, each
// only once the other's search has given it back: no fill finds a slot of
// the first job's still full (NumberWork checks), every file of both comes
// once and in order, and one given up before its search takes it up gives
// its files back, the first job untouched.
TEST(ReadAhead, AJobStartedAfterAnotherTakesOnlyTheSlotsGivenBack) {
  struct Case {
    uint32_t numFirst;
    uint32_t takenBefore;  // of the first's files, before the second starts
    uint32_t numSecond;
    bool secondTaken;
  } cases[] = {{40, 0, 40, true},      {64, 10, 200, true},
               {100, 60, 33, true},    {1000, 950, 1000, true},
               {300, 290, 100, false}, {1000, 500, 64, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.numFirst << " then " << c.numSecond << " files");
    Counts first(c.numFirst);
    Counts second(c.numSecond);
    auto work = std::make_unique<NumberWork>(&first);
    NumberWork* numbers = work.get();
    std::unique_ptr<ReadAhead> ahead;
    ASSERT_NO_FATAL_FAILURE(
        startTaking(std::move(work), c.numFirst, c.takenBefore, &ahead));
    auto afterWork = std::make_unique<NumberWork>(&second, numbers->slots());
    NumberWork* afterNumbers = afterWork.get();
    std::unique_ptr<ReadAhead> after =
        ReadAhead::startAfter(*ahead, std::move(afterWork), c.numSecond);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->followsAJob());
    // Only one job may wait after another.
    EXPECT_EQ(ReadAhead::startAfter(
                  *ahead, std::make_unique<NumberWork>(&second), c.numSecond),
              nullptr);
    // Let the workers run ahead into the second job meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (uint32_t i = c.takenBefore; i < c.numFirst; ++i) {
      ASSERT_EQ(numbers->takeOut(ahead->take()), static_cast<int>(i));
    }
    if (!c.secondTaken) after.reset();
    ahead.reset();
    for (uint32_t i = 0; i < c.numFirst; ++i) {
      ASSERT_EQ(first.filled[i], 1) << "first's file " << i;
      ASSERT_EQ(first.dropped[i], 0) << "first's file " << i;
    }
    if (c.secondTaken) {
      EXPECT_FALSE(after->followsAJob());
      for (uint32_t i = 0; i < c.numSecond; ++i) {
        ASSERT_EQ(afterNumbers->takeOut(after->take()), static_cast<int>(i));
      }
      after.reset();
    }
    for (uint32_t i = 0; i < c.numSecond; ++i) {
      if (c.secondTaken) {
        ASSERT_EQ(second.filled[i], 1) << "second's file " << i;
        ASSERT_EQ(second.dropped[i], 0) << "second's file " << i;
      } else {
        ASSERT_EQ(second.filled[i], second.dropped[i]) << "second's " << i;
        ASSERT_LE(second.filled[i], 1) << "second's file " << i;
      }
    }
  }
}

// A handful of files is not worth a worker's wake-up.
// A job stopped before its search took all its files, while a job started
// after it runs on: the files it leaves in their slots are closed before
// the next job may fill those slots. The first drop is slow, so that the
// workers have the time to run into them if they may.
TEST(ReadAhead, AJobStoppedEarlyClosesItsFilesBeforeTheNextFillsTheirSlots) {
  class SlowDropWork : public NumberWork {
   public:
    using NumberWork::NumberWork;
    void drop(uint32_t slot) override {
      if (!slept_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      slept_ = true;
      NumberWork::drop(slot);
    }

   private:
    bool slept_ = false;
  };
  constexpr uint32_t kFirst = 300, kTaken = 250, kSecond = 200;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Counts first(kFirst);
    Counts second(kSecond);
    auto work = std::make_unique<SlowDropWork>(&first);
    NumberWork* numbers = work.get();
    std::unique_ptr<ReadAhead> ahead;
    ASSERT_NO_FATAL_FAILURE(
        startTaking(std::move(work), kFirst, kTaken, &ahead));
    auto afterWork = std::make_unique<NumberWork>(&second, numbers->slots());
    NumberWork* afterNumbers = afterWork.get();
    std::unique_ptr<ReadAhead> after =
        ReadAhead::startAfter(*ahead, std::move(afterWork), kSecond);
    ASSERT_NE(after, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ahead.reset();
    for (uint32_t i = 0; i < kSecond; ++i) {
      ASSERT_EQ(afterNumbers->takeOut(after->take()), static_cast<int>(i));
    }
    after.reset();
    for (uint32_t i = 0; i < kFirst; ++i) {
      ASSERT_LE(first.filled[i], 1) << "first's file " << i;
      ASSERT_EQ(first.dropped[i], i < kTaken ? 0 : first.filled[i].load())
          << "first's file " << i;
    }
    for (uint32_t i = 0; i < kSecond; ++i) {
      ASSERT_EQ(second.filled[i], 1) << "second's file " << i;
      ASSERT_EQ(second.dropped[i], 0) << "second's file " << i;
    }
  }
}

TEST(ReadAhead, TooFewFilesAreLeftToTheSearch) {
  Counts counts(3);
  EXPECT_EQ(ReadAhead::start(std::make_unique<NumberWork>(&counts), 3),
            nullptr);
}

// Takes every file of a job of numFiles warm files.
void runWarmJob(uint32_t numFiles) {
  Counts counts(numFiles);
  std::unique_ptr<ReadAhead> ahead;
  startTaking(std::make_unique<NumberWork>(&counts), numFiles, numFiles,
              &ahead);
}

// An album's few songs in the page cache are opened by the search itself;
// once a stream of its own has found the disk cold they are read ahead, in
// order as ever, until the fills find the page cache warm again.
TEST(ReadAhead, FewFilesAreReadAheadOnlyWhileTheDiskIsCold) {
  const uint32_t kFew = ReadAhead::kLeastWarm - 1;
  runWarmJob(200);  // whatever ran before, the page cache is warm now
  EXPECT_FALSE(ReadAhead::worthIt(kFew));
  EXPECT_TRUE(ReadAhead::worthIt(ReadAhead::kLeastWarm));
  {
    Counts counts(kFew);
    EXPECT_EQ(ReadAhead::start(std::make_unique<NumberWork>(&counts), kFew),
              nullptr);
  }

  ReadAhead::noteColdRead();
  EXPECT_TRUE(ReadAhead::worthIt(kFew));
  EXPECT_FALSE(ReadAhead::worthIt(3));  // a handful never is
  {
    Counts counts(kFew);
    auto work = std::make_unique<NumberWork>(&counts);
    NumberWork* numbers = work.get();
    std::unique_ptr<ReadAhead> ahead = ReadAhead::start(std::move(work), kFew);
    ASSERT_NE(ahead, nullptr);
    for (uint32_t i = 0; i < kFew; ++i) {
      ASSERT_EQ(numbers->takeOut(ahead->take()), static_cast<int>(i));
    }
  }
  EXPECT_TRUE(ReadAhead::worthIt(kFew));  // too few warm fills to tell

  runWarmJob(200);
  EXPECT_FALSE(ReadAhead::worthIt(kFew));
}

// Files from the disk: each fill says its file was cold, and every file
// asked for ahead is counted; an ask looks at the work after a pause, so
// that a job destroyed under it would show (under the sanitizers).
class ColdWork : public NumberWork {
 public:
  ColdWork(Counts* counts, std::vector<std::atomic<int>>* asked)
      : NumberWork(counts), asked_(asked) {}
  ~ColdWork() override { alive_ = false; }

  bool fill(uint32_t file, uint32_t slot, unsigned thread) override {
    NumberWork::fill(file, slot, thread);
    return true;
  }
  bool prefetch(uint32_t file, unsigned thread) override {
    EXPECT_LT(thread, ReadAhead::kMostThreads);
    EXPECT_NE(thread, 0u) << "asked for on the search's thread";
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    EXPECT_TRUE(alive_);
    ++(*asked_)[file];
    ++numAsked_;
    return true;
  }
  int numAsked() const { return numAsked_; }

 private:
  std::vector<std::atomic<int>>* asked_;
  std::atomic<int> numAsked_{0};
  std::atomic<bool> alive_{true};
};

// Takes every file of a job of numFiles files from the disk: the pool turns
// cold and starts every worker a cold run uses.
void runColdJob(uint32_t numFiles) {
  Counts counts(numFiles);
  std::vector<std::atomic<int>> asked(numFiles);
  ReadAhead::noteColdRead();
  auto work = std::make_unique<ColdWork>(&counts, &asked);
  ColdWork* numbers = work.get();
  std::unique_ptr<ReadAhead> ahead =
      ReadAhead::start(std::move(work), numFiles);
  ASSERT_NE(ahead, nullptr);
  for (uint32_t i = 0; i < numFiles; ++i) {
    ASSERT_EQ(numbers->takeOut(ahead->take()), static_cast<int>(i));
  }
}

// While files come from the disk and the search lags behind its workers,
// files beyond the window are asked for ahead (given processors to spare),
// each once at most; every file is still filled once and taken in order,
// and a search stopped early waits for the asks in progress.
TEST(ReadAhead, ColdFilesBeyondTheWindowAreAskedForOnce) {
  if (read_ahead_host::numProcessors() < 4) {
    GTEST_SKIP() << "files are asked for ahead only with processors to spare";
  }
  for (const uint32_t numTaken : {2000u, 300u}) {
    SCOPED_TRACE(testing::Message() << numTaken << " taken");
    const uint32_t kFiles = 2000;
    Counts counts(kFiles);
    std::vector<std::atomic<int>> asked(kFiles);
    ReadAhead::noteColdRead();
    auto work = std::make_unique<ColdWork>(&counts, &asked);
    ColdWork* numbers = work.get();
    std::unique_ptr<ReadAhead> ahead =
        ReadAhead::start(std::move(work), kFiles);
    ASSERT_NE(ahead, nullptr);
    for (uint32_t i = 0; i < numTaken; ++i) {
      ASSERT_EQ(numbers->takeOut(ahead->take()), static_cast<int>(i));
      // A search slower than its workers: the window fills, and at first
      // the search waits (up to five seconds) for the asks to begin.
      for (int wait = 0; i == 0 && wait < 500 && numbers->numAsked() == 0;
           ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(10));
    }
    ahead.reset();
    int numAsked = 0;
    for (uint32_t i = 0; i < kFiles; ++i) {
      ASSERT_LE(asked[i], 1) << "file " << i;
      numAsked += asked[i];
      if (i < numTaken) {
        ASSERT_EQ(counts.filled[i], 1) << "file " << i;
      }
    }
    EXPECT_GT(numAsked, 0);
  }
}

// Once a cold spell has started the workers only a cold run uses, a warm
// run's give-backs leave them asleep: woken at each, they cost the search a
// futex call apiece.
TEST(ReadAhead, WorkersOnlyAColdRunUsesSleepThroughWarmRuns) {
  ASSERT_NO_FATAL_FAILURE(runColdJob(300));
  runWarmJob(200);  // warm again
  const unsigned before = ReadAhead::numRestingWakeUps();
  runWarmJob(4000);  // about 125 give-backs
  EXPECT_LE(ReadAhead::numRestingWakeUps() - before, 4u);
}

// A cold spell that an ask ahead finds (the page cache had turned warm while
// it waited on the disk) wakes the workers only a cold run uses, as one that
// a fill finds does: else they rest through it, and a cold run goes on with
// the warm run's few workers.
class SpellWork : public NumberWork {
 public:
  using NumberWork::NumberWork;
  // Cold until an ask is held; the first ask is held until let go, and
  // says cold then.
  bool fill(uint32_t file, uint32_t slot, unsigned thread) override {
    NumberWork::fill(file, slot, thread);
    return !held_.load();
  }
  bool prefetch(uint32_t /*file*/, unsigned /*thread*/) override {
    if (held_.exchange(true)) return false;
    while (!letGo_.load()) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
  }
  bool held() const { return held_.load(); }
  void letGo() { letGo_ = true; }

 private:
  std::atomic<bool> held_{false};
  std::atomic<bool> letGo_{false};
};

TEST(ReadAhead, AColdSpellAnAskFindsWakesTheWorkersOnlyAColdRunUses) {
  if (read_ahead_host::numProcessors() < 4) {
    GTEST_SKIP() << "files are asked for ahead only with processors to spare";
  }
  ASSERT_NO_FATAL_FAILURE(runColdJob(300));  // every worker started
  const uint32_t kFiles = 3000;
  Counts counts(kFiles);
  ReadAhead::noteColdRead();
  auto work = std::make_unique<SpellWork>(&counts);
  SpellWork* spell = work.get();
  std::unique_ptr<ReadAhead> ahead = ReadAhead::start(std::move(work), kFiles);
  ASSERT_NE(ahead, nullptr);
  struct LetGo {
    SpellWork* work;
    ~LetGo() { work->letGo(); }
  } letGo{spell};
  uint32_t taken = 0;
  const auto takeOne = [&] {
    ASSERT_EQ(spell->takeOut(ahead->take()), static_cast<int>(taken));
    ++taken;
  };
  // The search lags: the window fills and a worker asks ahead.
  takeOne();
  for (int wait = 0; wait < 500 && !spell->held(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(spell->held());
  // Warm fills from then on: the run turns warm, the ask still held, and
  // the workers only a cold run uses go back to their rest (a give-back
  // wakes those idle, and they find the run warm).
  while (taken < kFiles / 2 && !ReadAhead::warm()) takeOne();
  ASSERT_TRUE(ReadAhead::warm());
  for (int i = 0; i < 600; ++i) {
    takeOne();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  const unsigned before = ReadAhead::numRestingWakeUps();
  spell->letGo();
  bool woken = false;
  for (int wait = 0; wait < 400 && !woken; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    woken = ReadAhead::numRestingWakeUps() > before;
  }
  EXPECT_TRUE(woken);
  while (taken < kFiles) takeOne();
}

// Work beside the search is done once, by a helper or by the caller that
// needs it, and is done when finish() returns, whether a helper had begun
// it, finished it or not come to it at all.
TEST(ReadAhead, WorkBesideIsDoneOnceAndDoneWhenFinished) {
  constexpr int kTasks = 300;
  std::vector<int> runs(kTasks, 0);  // each written by its own task only
  std::vector<std::shared_ptr<ReadAhead::Beside>> tasks;
  for (int i = 0; i < kTasks; ++i) {
    tasks.push_back(ReadAhead::beside([&runs, i] {
      if (i % 50 == 7)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++runs[i];
    }));
    if (tasks.back() == nullptr) GTEST_SKIP() << "no helpers here";
    // Some are waited for at once, some long after.
    if (i % 3 == 0) {
      tasks[i]->finish();
      EXPECT_EQ(runs[i], 1) << i;
    }
  }
  for (int i = 0; i < kTasks; ++i) {
    tasks[i]->finish();
    tasks[i]->finish();
    EXPECT_EQ(runs[i], 1) << i;
  }
}

// Waits up to five seconds for the count of directories read ahead to
// reach `want`; the count then.
unsigned awaitDirsReadAhead(unsigned want) {
  for (int i = 0; i < 500 && ReadAhead::numDirsReadAhead() < want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadAhead::numDirsReadAhead();
}

// The directories a run will search are read ahead only once files come
// from the disk, each once, and not those whose search has begun.
TEST(ReadAhead, DirectoriesToComeAreReadAheadWhileColdOnce) {
  // On one processor no worker waits idle: the first cold search starts
  // them, and only then are the directories to come read.
  if (ReadAhead::warmWorkers() == 0) GTEST_SKIP() << "no idle workers here";
  ScopedTempDir temp;
  std::vector<std::string> dirs;
  for (const char* name : {"one", "two", "three", "four"}) {
    dirs.push_back(temp.file(name));
    ASSERT_TRUE(std::filesystem::create_directory(dirs.back()));
    for (const char* song : {"a.mp3", "B.MP3", "notes.txt"}) {
      std::ofstream(dirs.back() + "/" + song) << "ID3";
    }
  }
  runWarmJob(200);  // the pool exists, and the page cache is warm
  const unsigned before = ReadAhead::numDirsReadAhead();
  ReadAhead::searchesToCome(dirs, "*.mp3");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadAhead::numDirsReadAhead(), before) << "read ahead while warm";

  ReadAhead::searchStarts(dirs[1]);  // "one" and "two" are no more ahead
  ReadAhead::noteColdRead();
  EXPECT_EQ(awaitDirsReadAhead(before + 2), before + 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadAhead::numDirsReadAhead(), before + 2);

  // A new list replaces what was left of the old one.
  ReadAhead::searchesToCome({dirs[0]}, "*.mp3");
  EXPECT_EQ(awaitDirsReadAhead(before + 3), before + 3);
  runWarmJob(200);
}

}  // namespace
