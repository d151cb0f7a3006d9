/*
 * Builds MP3 fixtures on the real disk, judges what a run made of them and drives the program
 * through its menus. makeMusicTree writes the output of mp3Bytes into files, whose paths can go to
 * checksums before and after a run for comparison. The ASSERT macros in the void helpers return
 * only from the helper, so a caller goes on unless it checks for a fatal failure.
 */
#include "robust_tree.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace robust {
namespace {

std::string field(const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, '\0');
  return f;
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

std::string mp3Bytes(const std::string& title, const std::string& artist,
                     int frames) {
  std::string frame = "\xFF\xFB\x90\x44";  // MPEG-1 Layer III, 128k, 44.1 kHz
  // 144 * 128000 / 44100 is 417.96, so an unpadded frame has 417 bytes. The filler holds no 0xFF,
  // so no false frame sync appears inside a frame.
  frame.resize(417, '\x11');
  std::string bytes;
  for (int i = 0; i < frames; ++i) bytes += frame;
  // The tag must be exactly 128 bytes at the end of the file: 3 + 30 + 30 + 30 + 4 + 30 + 1.
  bytes += "TAG" + field(title, 30) + field(artist, 30) + field("Album", 30) +
           "2001" + field("Comment", 30) + '\x0C';
  return bytes;
}

std::vector<std::string> makeMusicTree(const std::string& root) {
  const std::string music = root + "/MUSIC";
  mkdir(music.c_str(), 0755);
  mkdir((music + "/ROCK").c_str(), 0755);
  mkdir((music + "/JAZZ").c_str(), 0755);
  const std::vector<std::string> files = {
      music + "/A.MP3", music + "/B.MP3", music + "/ROCK/C.MP3",
      music + "/JAZZ/D.MP3", music + "/JAZZ/E.MP3"};
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    // Each file gets one frame more than the last, so sizes differ too: 2 * 417 + 128 = 962 bytes
    // for A.MP3, 2630 for E.MP3.
    writeFile(files[i], mp3Bytes("Title " + n, "Artist " + n, 2 + i));
  }
  return files;
}

std::map<std::string, uint64_t> checksums(
    const std::vector<std::string>& files) {
  std::map<std::string, uint64_t> sums;
  for (const std::string& f : files) {
    uint64_t h = 1469598103934665603ull;
    // The bytes must be unsigned: a negative char would sign-extend and flip the high bits of h.
    // The product wraps modulo 2^64.
    for (unsigned char c : readFile(f)) h = (h ^ c) * 1099511628211ull;
    sums[f] = h;
  }
  return sums;
}

bool recordsPlausible(const CatalogueDump& c,
                      const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (const MusicRecord& r : c.records) {
    // A name that fills the whole field may have no terminating NUL, hence the bounded length.
    const std::string name(r.fileName, strnlen(r.fileName, kFileNameSize));
    bool known = false;
    for (const std::string& n : names) known |= upper(n) == upper(name);
    // insert reports false for a name already seen, so names differing only in ASCII case count as
    // duplicates.
    if (!known || !seen.insert(upper(name)).second) return false;
    if (r.subDir < 0 || r.subDir >= static_cast<int>(c.dirs.size()))
      return false;
  }
  return true;
}

void chooseMusicOnTerminal(PtySession* s) {
  ASSERT_TRUE(s->waitFor("5. Exit."));
  s->type("1\r");
  ASSERT_TRUE(s->waitFor("return to the main menu."));
  s->type("MUSIC\r");
  ASSERT_TRUE(s->waitFor("Or try a different one?"));
  s->type("y\r");
  ASSERT_TRUE(s->waitFor("5. Exit back to main menu."));
  s->type("1\r");
  ASSERT_TRUE(s->waitFor("5. Exit."));
}

void addLongFile(const std::string& root) {
  const std::string big = root + "/MUSIC/ROCK/BIG.MP3";
  writeFile(big, "");
  // Growing a file by truncate leaves a hole that reads as zeros. The 1 must be 64 bits wide, as
  // shifting a 32-bit int by 40 is undefined.
  ASSERT_EQ(truncate(big.c_str(), int64_t{1} << 40), 0);
}

bool runningAsRoot() { return geteuid() == 0; }

RunResult runQuavrixWith(const std::string& startDir, const std::string& input,
                         const ChildSetup& setup, int timeoutSeconds) {
  return runQuavrix(startDir, input, timeoutSeconds, setup);
}

}  // namespace robust
