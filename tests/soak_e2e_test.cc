// The sanitizer build of the whole program fed seeded random input through a
// pipe, over a real tree of MP3 files and a catalogue: every run must end at
// the end of its input with status 0, with no sanitizer report, leaving the
// MP3 files as they were and the catalogue a valid one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "robust_tree.h"

using namespace robust;

namespace {

// Runs per test; QUAVRIX_SOAK_RUNS asks for a longer soak.
int numRuns() {
  const char* runs = std::getenv("QUAVRIX_SOAK_RUNS");
  return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 100;
}

// A random walk through the screens: each step is a menu command with
// random replies (directory words, modes, picks, browsing keys, names), and
// now and then junk: stray bytes of any value, long lines, odd line ends, a
// number the menu ignores. The input is cut at a random byte, so it ends
// anywhere, in the middle of a screen as well.
class InputWalk {
 public:
  // music: the DOS path of the tree's MUSIC directory.
  InputWalk(uint32_t seed, const std::string& music)
      : rng_(seed), music_(music) {}

  std::string make() {
    std::string input;
    for (int n = pick(4, 40); n > 0; --n) step(&input);
    return input.substr(0, pick(input.size() / 2, input.size()));
  }

 private:
  size_t pick(size_t lo, size_t hi) {
    return std::uniform_int_distribution<size_t>(lo, hi)(rng_);
  }
  template <size_t N>
  const char* oneOf(const char* const (&items)[N]) {
    return items[pick(0, N - 1)];
  }
  bool chance(int percent) {
    return pick(0, 99) < static_cast<size_t>(percent);
  }

  void junk(std::string* in) {
    switch (pick(0, 3)) {
      case 0:
        for (size_t k = pick(1, 16); k > 0; --k) {
          *in += static_cast<char>(pick(0, 255));
        }
        break;
      case 1:
        *in += std::string(pick(50, 5000), static_cast<char>(pick('0', 'z')));
        break;
      case 2:
        *in += oneOf({"\r\n", "\r", "\t\n", "\n\n\n", " \v\f\n"});
        break;
      default:
        *in += oneOf({"-3\n", "99999\n", "-99999\n", "+7\n", "6\n"});
        break;
    }
  }

  void browse(std::string* in) {
    for (size_t k = pick(0, 30); k > 0; --k) {
      const char key = "dnpslxhzcNDq "[pick(0, 12)];
      *in += key;
      if (key == 'd') {
        *in += oneOf({"1\n", "5\n", "29\n", "0\n", "-3\n", "x\n", "\n7\n"});
      }
      if (key == 'h') *in += ' ';
    }
    *in += 'm';
  }

  // Command 1 mostly ends in a mode, so that later commands have work; a
  // directory that is wrong or declined is followed by "exit".
  void chooseScope(std::string* in) {
    *in += "1\n";
    const size_t what = pick(0, 9);
    if (what < 6) {
      *in += music_ + "\n" + oneOf({"y\n", "yes\n"});
      const char* mode = oneOf(
          {"1\n", "2\n", "3\n", "4\n", "4\n", "5\n", "9\n", "-1\n", "x\n"});
      *in += mode;
      if (std::string(mode) == "4\n") {
        for (size_t k = pick(0, 4); k > 0; --k) {
          *in += std::to_string(pick(0, 4)) + "\n";
        }
        *in += "0\n ";
      }
    } else if (what < 8) {
      *in += music_ + oneOf({"\\ROCK\n", "\\jazz\n"}) + "y\n";
    } else {
      *in += oneOf({"nosuch\n", "EXIT\n", "C:\\nosuch\\deeper\n"});
      if (chance(50)) *in += music_ + "\n" + oneOf({"n\n", "Y\n", "\n"});
      *in += "exit\n";
    }
  }

  void step(std::string* in) {
    if (chance(8)) return junk(in);
    switch (pick(1, 4)) {
      case 1:
        chooseScope(in);
        break;
      case 2:
        *in += "2\n ";  // the blank answers a failure's key prompt
        break;
      case 3:
        *in += "3\n";
        browse(in);
        break;
      default:
        *in += "4\n";
        *in += oneOf({"SAVED\n ", "copy2\n ", "TEMP\n ", "exit\n", "CON\n ",
                      "toolongname\n ", "a.b\n "});
        break;
    }
    if (chance(10)) junk(in);
  }

  std::mt19937 rng_;
  const std::string music_;
};

}  // namespace

TEST(Soak, RandomInputEndsCleanlyAndHarmsNoFile) {
#ifndef QUAVRIX_SANITIZED
  GTEST_SKIP() << "runs in the sanitizer build (build-asan)";
#endif
  ScopedTempDir home;
  const std::vector<std::string> files = makeMusicTree(home.path());
  const std::vector<std::string> names = {"A.MP3", "B.MP3", "C.MP3", "D.MP3",
                                          "E.MP3"};
  const RunResult first = runQuavrix(home.path(), "1\nMUSIC\ny\n1\n2\n5\n");
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(readCatalogue(home.file("temp.qvx")).records.size(), 5u);
  const auto sums = checksums(files);
  // The player's key "z" would start a real decoder and "c" write the user's
  // own play queue: no decoder on the PATH, the queue inside the tree.
  ChildSetup setup;
  setup.env = {"PATH=" + home.file("no-decoders"), "HOME=" + home.path(),
               "XDG_STATE_HOME=" + home.file("state")};

  for (int seed = 1, last = numRuns(); seed <= last; ++seed) {
    const std::string input =
        InputWalk(seed, dosPath(home.path()) + "\\MUSIC").make();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " +
                 std::to_string(input.size()) + " bytes");
    const RunResult r = runQuavrixWith(home.path(), input, setup, 60);
    ASSERT_FALSE(r.timedOut);
    ASSERT_FALSE(r.signaled) << "signal " << r.status;
    ASSERT_EQ(r.status, 0);  // a sanitizer report makes it nonzero
    EXPECT_NE(r.screens.back().find("\tGoodbye.\n"), std::string::npos);
    EXPECT_EQ(checksums(files), sums);
    const CatalogueDump c = readCatalogue(home.file("temp.qvx"));
    EXPECT_TRUE(c.headerWhole);
    EXPECT_EQ(c.trailing, 0u);
    EXPECT_TRUE(recordsPlausible(c, names));
  }
}
