// The sanitizer build of the whole program fed seeded random input through a
// pipe, over a real tree of MP3 files and a catalogue: every run must end at
// the end of its input with status 0, with no sanitizer report, leaving the
// MP3 files as they were and the catalogue a valid one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "e2e.h"
#include "platform/scoped_temp_dir.h"
#include "robust_tree.h"

namespace {

constexpr int kRuns = 120;

// Menu choices, keys, directory names and numbers the screens understand,
// mixed with junk: stray bytes of any value, long lines, odd line ends.
std::string randomInput(std::mt19937* rng) {
  static const char* const kPieces[] = {
      "1\n", "1\n", "2\n", "2\n", "3\n", "3\n", "4\n", "1\n",
      "MUSIC\n", "MUSIC\\ROCK\n", "ROCK\n", "JAZZ\n", "nosuch\n", "exit\n",
      "y\n", "n\n", "Y\n", "EXIT\n", "SAVED\n", "temp\n", "CON\n",
      "d", "n", "p", "s", "l", "x", "h", "m", "z", "c", "N", "D",
      "-3\n", "0\n", "29\n", "99999\n", "-99999\n", "+7\n", "4 2 1\n",
      "\n", "\r\n", "\r", "\t", " ", "5\n", "0\n"};
  std::uniform_int_distribution<int> numPieces(20, 300);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(50, 5000);
  std::string input;
  for (int n = numPieces(*rng); n > 0; --n) {
    switch (kind(*rng)) {
      case 0:  // stray bytes
        for (int k = byte(*rng) % 16 + 1; k > 0; --k) {
          input += static_cast<char>(byte(*rng));
        }
        break;
      case 1:  // a long line, or a long word with no line end
        input += std::string(length(*rng), static_cast<char>('a' + n % 26));
        if (n % 2 == 0) input += '\n';
        break;
      default:
        input += kPieces[piece(*rng)];
        break;
    }
  }
  return input;
}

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

  for (int seed = 1; seed <= kRuns; ++seed) {
    std::mt19937 rng(seed);
    const std::string input = randomInput(&rng);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " +
                 std::to_string(input.size()) + " bytes");
    const RunResult r = runQuavrix(home.path(), input, 60);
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
