/*
 * Runs genreNumber over a table of spellings, with kNoGenre expected for names that must not
 * match.
 */
#include "tag/id3_genres.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// "Rockabilly" must not match by its "Rock" beginning, and "RB" must not pass for "R&B" although
// punctuation is otherwise ignored.
TEST(GenreNumber, ByNameIgnoringCaseAndPunctuation) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"Blues", 0},
      {"Rock", 17},
      {"rock", 17},
      {"Hip-Hop", 7},
      {"hip hop", 7},
      {"R&B", 14},
      {"Hard Rock", 79},
      {"Folk", 80},
      {"Synthpop", 147},
      {"Psybient", 191},
      {"Rock & Roll", 78},
      {"Jazz+Funk", 29},
      {"Rockabilly", kNoGenre},
      {"", kNoGenre},
      {"RB", kNoGenre},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(genreNumber(c.name, std::strlen(c.name)), c.number);
  }
}

}  // namespace
