// The walk over the host disk's tree reader, on helper threads, against the
// walk through the Disk's own calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "platform/disk/tree_reader.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"
#include "platform/testing/forwarding_disk.h"
#include "platform/testing/host_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "scan/tree_walk.h"
#include "support/files.h"
#include "support/mpeg_frames.h"

namespace {

std::string faultEvent(const TreeFault& fault) {
  return std::string(fault.isDir ? "dir " : "file ") + fault.dosPath + " " +
         fault.hostPath;
}

// The host disk's reader against the walk through the Disk's own calls (a
// disk that forwards them, with no reader): the same songs, records and
// times, in the same order, on a real tree.
TEST(TreeWalk, HostReaderWalksAsTheDisksOwnCallsDo) {
  ScopedTempDir home;
  const std::string music = home.file("music");
  for (int a = 0; a < 12; ++a) {
    for (const char* album : {"One Album", "two"}) {
      const std::string dir =
          music + "/Artist " + std::to_string(a) + "/" + album;
      ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
      for (int s = 0; s < 3; ++s) {
        writeFile(dir + "/Song " + std::to_string(s) + ".mp3",
                  frames(5 + a + s, {9, 11}));
      }
    }
  }
  const std::string big = music + "/Artist 3/Big Folder";
  ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
  for (int s = 0; s < 2 * static_cast<int>(kTreeSongsPerTask) + 3; ++s) {
    writeFile(big + "/Track " + std::to_string(s) + ".MP3",
              "ID3\x03" + std::string(5, '\0') + "\x10" + std::string(16, 'x') +
                  frames(4, {9}));
  }
  writeFile(music + "/empty.mp3", "");
  writeFile(music + "/.hidden.mp3", frames(3, {9}));
  ASSERT_EQ(mkdir((music + "/.hid").c_str(), 0755), 0);
  writeFile(music + "/.hid/in.mp3", frames(3, {9}));
  ASSERT_EQ(symlink("../..", (music + "/Artist 1/loop").c_str()), 0);
  ASSERT_EQ(symlink("two/Song 1.mp3", (music + "/Artist 2/linked.mp3").c_str()),
            0);
  ASSERT_EQ(mkfifo((music + "/Artist 4/pipe.mp3").c_str(), 0644), 0);

  struct Seen {
    std::vector<std::string> events;
    std::vector<std::string> records;
  };
  const auto walkWith = [&](Disk* disk) {
    ScopedDisk useDisk(disk);
    Seen seen;
    TreeWalk walk;
    walk.onFault = [&](const TreeFault& fault) {
      seen.events.push_back(faultEvent(fault));
    };
    walk.onSong = [&](const TreeSong& song) {
      seen.events.push_back("song " + song.dosDir + " " + song.hostPath);
      uint8_t raw[kRecordSize];
      encodeRecord(song.record, raw);
      seen.records.push_back(
          std::string(reinterpret_cast<const char*>(raw), kRecordSize) +
          (song.timeKnown ? std::to_string(song.time.seconds) : "unknown"));
      return true;
    };
    EXPECT_TRUE(disk->changeDir(music.c_str()));
    EXPECT_TRUE(
        walkTree(fullDosPath(disk->getDisk(), disk->getCurDir()), walk));
    return seen;
  };
  std::unique_ptr<Disk> host = makeHostDiskIn(home.path());
  ASSERT_NE(host->treeReader(), nullptr);
  const Seen read = walkWith(host.get());
  std::unique_ptr<Disk> other = makeHostDiskIn(home.path());
  ForwardingDisk calls(other.get());
  const Seen called = walkWith(&calls);
  EXPECT_EQ(read.events, called.events);
  EXPECT_EQ(read.records, called.records);
  // 72 songs, the big folder's, the empty one and the link to a song.
  EXPECT_EQ(read.events.size(), 72u + 2 * kTreeSongsPerTask + 3 + 1 + 1);
}

}  // namespace
