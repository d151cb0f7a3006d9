/*
 * Checks walkTree against a tree held in memory, so that its order, its faults and its look-ahead
 * can be measured exactly. Each test fills a FakeTree, puts a disk with a reader over it in place
 * through ScopedDisk, and walks from C:\M. The reader and the directories it opens keep atomic
 * counts in the shared tree, as helper threads call them. The tests then compare the events seen
 * with a plain recursive walk, or the counts with the look-ahead. The tree must be filled before
 * the walk starts, since its containers have no lock.
 */
#include "scan/tree_walk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/record.h"
#include "platform/disk/tree_reader.h"
#include "platform/platform.h"
#include "platform/testing/forwarding_disk.h"
#include "platform/testing/memory_disk.h"
#include "support/mpeg_frames.h"

namespace {

// A tree in memory behind a tree reader, with directories and files that
// cannot be read, and counts of what is listed and held at once.
struct FakeTree {
  struct Entry {
    std::string host;  // also its 8.3 name, upper-cased
    bool isDir = false;
    bool skipped = false;
  };
  std::map<std::string, std::vector<Entry>> dirs;  // by host path
  std::set<std::string> unreadable;                // host paths
  // Counts failed attempts too, so an unreadable directory still adds one.
  std::atomic<int> numListed{0};
  // The FakeDir objects alive now; mostHeld keeps the highest value this has reached.
  std::atomic<int> numHeld{0};
  std::atomic<int> mostHeld{0};

  std::string add(const std::string& dir, const std::string& name, bool isDir,
                  bool skipped = false) {
    dirs[dir].push_back({name, isDir, skipped});
    const std::string path = dir + "/" + name;
    // Gives the new directory an empty listing, so that at() finds it even when nothing is ever
    // added to it.
    if (isDir) dirs[path];
    return path;
  }
};

std::string dosNameOf(const std::string& host) {
  std::string dos = host;
  for (char& c : dos) c = static_cast<char>(std::toupper(c));
  return dos;
}

class FakeDir : public TreeDir {
 public:
  FakeDir(FakeTree* tree, const std::string& host) : tree_(tree), host_(host) {
    for (const FakeTree::Entry& entry : tree->dirs.at(host)) {
      DirItem item;
      const std::string dos = dosNameOf(entry.host);
      dos.copy(item.name, kDosNameSize - 1);
      item.hostName = entry.host;
      item.isDir = entry.isDir;
      item.skipped = entry.skipped;
      items_.push_back(item);
    }
    const int held = ++tree->numHeld;
    int most = tree->mostHeld;
    // An atomic maximum: a failed exchange loads the current value into most and the test runs
    // again. With held 5 and most 3, another thread storing 4 leads to a second try, while one
    // storing 6 ends the loop.
    while (held > most && !tree->mostHeld.compare_exchange_weak(most, held)) {
    }
  }
  ~FakeDir() override { --tree_->numHeld; }

  const std::vector<DirItem>& items() const override { return items_; }

  std::unique_ptr<File> open(size_t index, int32_t* size,
                             PlatformError* why) const override {
    // The whole host path is the key into unreadable, and its length sets the song's size:
    // "/m/loose.mp3" has 12 characters, so frames is given 12.
    const std::string path = host_ + "/" + items_[index].hostName;
    if (tree_->unreadable.count(path) > 0) {
      *why = PlatformError::kNoAccess;
      return nullptr;
    }
    // Each song's frames as many as its name's length, so that songs differ.
    std::string bytes = frames(static_cast<int>(path.size()), {9});
    *size = static_cast<int32_t>(bytes.size());
    *why = PlatformError::kNone;
    return std::make_unique<MemoryFile>(std::move(bytes));
  }

 private:
  // Not owned: the tree must outlive each FakeDir, whose destructor still lowers numHeld.
  FakeTree* tree_;
  std::string host_;
  std::vector<DirItem> items_;
};

class FakeReader : public TreeReader {
 public:
  explicit FakeReader(FakeTree* tree) : tree_(tree) {}
  std::unique_ptr<TreeDir> openDir(const std::string& hostDir,
                                   PlatformError* why) const override {
    ++tree_->numListed;
    if (tree_->unreadable.count(hostDir) > 0) {
      *why = PlatformError::kNoAccess;
      return nullptr;
    }
    return std::make_unique<FakeDir>(tree_, hostDir);
  }
  std::string join(const std::string& hostDir,
                   const std::string& name) const override {
    return hostDir + "/" + name;
  }

 private:
  FakeTree* tree_;
};

// The fake tree as the disk under C:\M (host /m).
class FakeTreeDisk : public ForwardingDisk {
 public:
  // The base is built before memory_, so the pointer handed to it here may be kept but not yet
  // used.
  explicit FakeTreeDisk(FakeTree* tree)
      : ForwardingDisk(&memory_), reader_(tree) {}
  // The answer is /m whatever path is asked for, so a walk over this disk has to start at C:\M for
  // its DOS and host paths to agree.
  bool hostPath(const char*, std::string* host) override {
    *host = "/m";
    return true;
  }
  const TreeReader* treeReader() override { return &reader_; }

 private:
  MemoryDisk memory_;
  FakeReader reader_;
};

// Case matters here, and a bare ".mp3" is no song; the names in these trees are lower case to
// suit.
bool isSong(const std::string& name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".mp3";
}

// What a walk must give, worked out the plain way: each directory's songs,
// then its subdirectories, depth first.
void expectedWalk(const FakeTree& tree, const std::string& host,
                  const std::string& dos, std::vector<std::string>* events) {
  if (tree.unreadable.count(host) > 0) {
    events->push_back("dir " + dos + " " + host);
    return;
  }
  // Two passes over one listing, because songs come before subdirectories even where the entries
  // are mixed. A song's event names its directory, a file fault's the file itself: "song
  // C:\M\A12\X /m/a12/x/s0.mp3", but "file C:\M\A12\X\S1.MP3 /m/a12/x/s1.mp3".
  for (const FakeTree::Entry& entry : tree.dirs.at(host)) {
    if (entry.isDir || entry.skipped || !isSong(entry.host)) continue;
    const std::string path = host + "/" + entry.host;
    events->push_back((tree.unreadable.count(path) > 0
                           ? "file " + dos + "\\" + dosNameOf(entry.host) + " "
                           : "song " + dos + " ") +
                      path);
  }
  for (const FakeTree::Entry& entry : tree.dirs.at(host)) {
    if (!entry.isDir || entry.skipped) continue;
    expectedWalk(tree, host + "/" + entry.host,
                 dos + "\\" + dosNameOf(entry.host), events);
  }
}

// Must give the same text as expectedWalk builds, since the two are compared as strings.
std::string faultEvent(const TreeFault& fault) {
  return std::string(fault.isDir ? "dir " : "file ") + fault.dosPath + " " +
         fault.hostPath;
}

// Many small folders, a folder of more songs than a task takes, directories
// and files that cannot be read, and entries a walk passes over.
void makeCollection(FakeTree* tree) {
  tree->dirs["/m"];
  tree->add("/m", "loose.mp3", false);
  tree->add("/m", "notes.txt", false);
  tree->add("/m", "hidden.mp3", false, true);
  tree->add("/m", "loop", true, true);
  for (int a = 0; a < 30; ++a) {
    const std::string artist = tree->add("/m", "a" + std::to_string(a), true);
    for (const char* album : {"x", "y"}) {
      const std::string dir = tree->add(artist, album, true);
      for (int s = 0; s < 3; ++s) {
        tree->add(dir, "s" + std::to_string(s) + ".mp3", false);
      }
    }
  }
  const std::string big = tree->add("/m/a3", "big", true);
  // 3 * 32 + 5 = 101 songs, b100 to b200: three full tasks and a short one. The unreadable b140 is
  // at index 40, inside the second 32.
  for (int s = 0; s < 3 * static_cast<int>(kTreeSongsPerTask) + 5; ++s) {
    tree->add(big, "b" + std::to_string(100 + s) + ".mp3", false);
  }
  tree->unreadable.insert("/m/a7/y");
  tree->unreadable.insert("/m/a12/x/s1.mp3");
  tree->unreadable.insert(big + "/b140.mp3");
}

TEST(TreeWalk, GivesSongsAndFaultsInWalkOrderFromItsHelpers) {
  FakeTree tree;
  makeCollection(&tree);
  std::vector<std::string> expected;
  expectedWalk(tree, "/m", "C:\\M", &expected);
  FakeTreeDisk fake(&tree);
  ScopedDisk useDisk(&fake);

  // The songs themselves, and the texts prepare made of them on the helpers.
  for (bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared" : "songs");
    std::vector<std::string> events;
    std::set<std::string> titles;
    TreeWalk walk;
    walk.onFault = [&](const TreeFault& fault) {
      events.push_back(faultEvent(fault));
    };
    // Set in both rounds, but the second gives prepare and onPrepared as well, which take its
    // place; titles then stays empty.
    walk.onSong = [&](const TreeSong& song) {
      events.push_back("song " + song.dosDir + " " + song.hostPath);
      titles.insert(song.record.id3Data.mp3Title);
      EXPECT_TRUE(song.timeKnown);
      return true;
    };
    if (prepared) {
      // Captures nothing, as it may run on several threads at once; onPrepared may append to
      // events without a lock because it runs on the calling thread.
      walk.prepare = [](const TreeSong& song, std::string* text) {
        *text += "song " + song.dosDir + " " + song.hostPath;
      };
      walk.onPrepared = [&](std::string_view text) {
        events.emplace_back(text);
        return true;
      };
    }
    // Both rounds share one tree, so the count starts again for each.
    tree.numListed = 0;
    EXPECT_TRUE(walkTree("C:\\M", walk));
    // Faults go into the same list as songs, so this also checks where each fault falls between
    // them.
    EXPECT_EQ(events, expected);
    // Every directory once, the skipped link never.
    EXPECT_EQ(tree.numListed, 1 + 30 * 3 + 1);
    EXPECT_EQ(tree.numHeld, 0);
    if (!prepared) {
      // Titles made from the host names, on the helpers.
      EXPECT_EQ(titles.count("loose"), 1u);
      EXPECT_EQ(titles.count("b104"), 1u);
    }
  }
}

TEST(TreeWalk, StopsWhenTheCallbackSaysSoAndLetsGoOfEverything) {
  FakeTree tree;
  makeCollection(&tree);
  FakeTreeDisk fake(&tree);
  ScopedDisk useDisk(&fake);
  // All three stops fall before the tree's end: the first song is loose.mp3, the tenth is
  // a1/x/s2.mp3, and the hundredth lies in the big folder.
  for (int stopAt : {1, 10, 100}) {
    int numSongs = 0;
    TreeWalk walk;
    walk.onFault = [](const TreeFault&) {};
    walk.onSong = [&](const TreeSong&) { return ++numSongs < stopAt; };
    EXPECT_FALSE(walkTree("C:\\M", walk));
    // Equal only if no song is handed over after the callback has returned false.
    EXPECT_EQ(numSongs, stopAt);
    EXPECT_EQ(tree.numHeld, 0);
  }
}

TEST(TreeWalk, ReadsNoFurtherAheadThanItsLookAhead) {
  FakeTree tree;
  tree.dirs["/m"];
  constexpr int kNumFolders = 4 * static_cast<int>(kTreeLookAhead);
  for (int k = 0; k < kNumFolders; ++k) {
    // The inner add lists the folder in /m and returns its path, which the outer one takes as the
    // song's directory.
    tree.add(tree.add("/m", "f" + std::to_string(1000 + k), true), "s.mp3",
             false);
  }
  FakeTreeDisk fake(&tree);
  ScopedDisk useDisk(&fake);
  int numSongs = 0;
  int listedWhileHeld = 0;
  TreeWalk walk;
  walk.onFault = [](const TreeFault&) {};
  walk.onSong = [&](const TreeSong&) {
    if (++numSongs == 1) {
      // The writer is held up: the helpers go on until the look-ahead is
      // full, and no further.
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::seconds(2);
      // The deadline keeps the test from hanging if fewer directories than this are listed.
      while (tree.numListed < static_cast<int>(kTreeLookAhead) &&
             std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // Time for a helper to overshoot; without it the count would be read just as it reached the
      // look-ahead, and a walk without a limit could pass.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      listedWhileHeld = tree.numListed;
    }
    return true;
  };
  EXPECT_TRUE(walkTree("C:\\M", walk));
  EXPECT_EQ(numSongs, kNumFolders);
  // The root, listed and handed over, and the look-ahead's tasks.
  EXPECT_LE(listedWhileHeld, static_cast<int>(kTreeLookAhead) + 1);
  // The peak over the whole walk, where listedWhileHeld is one reading taken during the first
  // callback.
  EXPECT_LE(tree.mostHeld, static_cast<int>(kTreeLookAhead) + 1);
  EXPECT_EQ(tree.numHeld, 0);
}

}  // namespace
