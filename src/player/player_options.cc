/*
 * Turns the player's argument vector into one PlayerCommand and holds the texts for --help,
 * --version and a wrong command line. The general option parser splits options from operands
 * first; the operands are then read as an optional leading /add and exactly one song. Nothing is
 * printed here.
 */
#include "player/player_options.h"

#include "options/parse_options.h"
#include "platform/console/terminal_text.h"

namespace {

enum { kHelpOption, kVersionOption };

constexpr OptionDef kOptions[] = {
    {"help", 0, false, kHelpOption},
    {"version", 0, false, kVersionOption},
};

// Leaves action at its default, kWrongUsage, so setting the error is enough to mark the command as
// wrong.
PlayerCommand wrong(std::string error) {
  PlayerCommand command;
  command.error = std::move(error);
  return command;
}

}  // namespace

const char kPlayerUsage[] =
    "Usage: quavrix-player SONG\n"
    "  or:  quavrix-player /add SONG\n"
    "Play SONG, then every song of the queue; or add SONG to the queue.\n"
    "Quavrix starts it from a song's detail screen.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "A SONG whose name begins with \"-\" goes after \"--\":\n"
    "  quavrix-player -- -intro.mp3\n";

const char kPlayerVersion[] = "quavrix-player " QUAVRIX_VERSION "\n";

PlayerCommand parsePlayerCommand(int argc, const char* const* argv) {
  ParsedArgs parsed = parseOptions(argc, argv, kOptions, std::size(kOptions));
  PlayerCommand command;
  // The first option decides, ahead of any parse error or operand: "a.mp3 --version" gives
  // kVersion with an empty song.
  for (const ParsedOption& option : parsed.options) {
    command.action =
        option.id == kHelpOption ? PlayerAction::kHelp : PlayerAction::kVersion;
    return command;
  }
  if (!parsed.error.empty()) return wrong(parsed.error);
  const auto& songs = parsed.operands;
  // Only the first operand can be the /add word: "/add" alone leaves 0 songs, while "a.mp3 /add"
  // counts as 2.
  const bool add = !songs.empty() && songs[0] == "/add";
  const size_t numSongs = songs.size() - (add ? 1 : 0);
  if (numSongs == 0)
    return wrong(add ? "missing song after '/add'" : "missing song");
  if (numSongs > 1) return wrong("extra operand '" + songs.back() + "'");
  command.action = add ? PlayerAction::kAdd : PlayerAction::kPlay;
  command.song = songs.back();
  return command;
}

std::string playerWrongUsageText(const std::string& error) {
  std::string text = "quavrix-player: " + withoutControls(error);
  text += "\nTry 'quavrix-player --help'.\n";
  return text;
}
