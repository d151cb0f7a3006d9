/*
 * Checks the command-line parser with one table: each case gives the arguments after the program's
 * name and the whole PlayerCommand expected back. Since action, song and error are all compared, a
 * wrong usage must also leave song empty, and a good command must leave error empty.
 */
#include "player/player_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ParsePlayerCommand, ReadsSongsOptionsAndMistakes) {
  struct Case {
    std::vector<const char*> args;
    PlayerAction action;
    std::string song;
    std::string error;
  };
  // After "--" even --help is a song's name; without it, "-intro.mp3" is read as short options and
  // fails at its first letter.
  const Case cases[] = {
      {{"a.mp3"}, PlayerAction::kPlay, "a.mp3", ""},
      {{"/add", "a.mp3"}, PlayerAction::kAdd, "a.mp3", ""},
      {{"--", "-intro.mp3"}, PlayerAction::kPlay, "-intro.mp3", ""},
      {{"/add", "--", "--help"}, PlayerAction::kAdd, "--help", ""},
      {{"--help"}, PlayerAction::kHelp, "", ""},
      {{"a.mp3", "--version"}, PlayerAction::kVersion, "", ""},
      {{}, PlayerAction::kWrongUsage, "", "missing song"},
      {{"/add"}, PlayerAction::kWrongUsage, "", "missing song after '/add'"},
      {{"a.mp3", "b.mp3"},
       PlayerAction::kWrongUsage,
       "",
       "extra operand 'b.mp3'"},
      {{"-intro.mp3"}, PlayerAction::kWrongUsage, "", "invalid option -- 'i'"},
      {{"--intro.mp3"},
       PlayerAction::kWrongUsage,
       "",
       "unrecognized option '--intro.mp3'"},
  };
  for (const Case& c : cases) {
    // The program's name fills argv[0], so the case without arguments still passes an argc of 1.
    std::vector<const char*> argv = {"quavrix-player"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    PlayerCommand got =
        parsePlayerCommand(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.song, c.song);
    EXPECT_EQ(got.error, c.error);
  }
}

}  // namespace
