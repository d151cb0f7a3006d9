// quavrix-player: the stand-in for the player that the cataloguer's detail
// screen starts. "quavrix-player SONG" plays SONG and then the queue;
// "quavrix-player /add SONG" adds SONG to the queue.
#include <stdio.h>

#include "player/commands.h"
#include "player/interrupt.h"
#include "player/player_options.h"

int main(int argc, char** argv) {
  const PlayerCommand command = parsePlayerCommand(argc, argv);
  switch (command.action) {
    case PlayerAction::kHelp:
    case PlayerAction::kVersion:
      fputs(
          command.action == PlayerAction::kHelp ? kPlayerUsage : kPlayerVersion,
          stdout);
      return fflush(stdout) == 0 ? 0 : 1;
    case PlayerAction::kWrongUsage:
      fputs(playerWrongUsageText(command.error).c_str(), stderr);
      return 2;
    case PlayerAction::kPlay:
    case PlayerAction::kAdd:
      break;
  }
  catchInterrupts();
  if (command.action == PlayerAction::kAdd) {
    return addToQueue(command.song.c_str());
  }
  return playWithQueue(command.song.c_str());
}
