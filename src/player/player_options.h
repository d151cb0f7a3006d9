// What the player's command line asks: play a song, queue one, or the
// usual --help and --version. A song whose name begins with "-" follows
// "--".
#ifndef QUAVRIX_PLAYER_PLAYER_OPTIONS_H_
#define QUAVRIX_PLAYER_PLAYER_OPTIONS_H_

#include <string>

enum class PlayerAction { kPlay, kAdd, kHelp, kVersion, kWrongUsage };

struct PlayerCommand {
  PlayerAction action = PlayerAction::kWrongUsage;
  std::string song;
  std::string error;  // for kWrongUsage, without the program's name
};

PlayerCommand parsePlayerCommand(int argc, const char* const* argv);

extern const char kPlayerUsage[];
extern const char kPlayerVersion[];

// "quavrix-player: ERROR" with control bytes as '?', then
// "Try 'quavrix-player --help'.", each line ended.
std::string playerWrongUsageText(const std::string& error);

#endif  // QUAVRIX_PLAYER_PLAYER_OPTIONS_H_
