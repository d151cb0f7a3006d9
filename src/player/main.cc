// quavrix-player: the stand-in for the player that the cataloguer's detail
// screen starts. "quavrix-player SONG" plays SONG and then the queue;
// "quavrix-player /add SONG" adds SONG to the queue.
#include <string.h>

#include "player/commands.h"
#include "player/interrupt.h"
#include "player/notice.h"

int main(int argc, char** argv) {
  catchInterrupts();
  if (argc == 2) return playWithQueue(argv[1]);
  if (argc == 3 && strcmp(argv[1], "/add") == 0) return addToQueue(argv[2]);
  tellUser("usage: quavrix-player SONG | quavrix-player /add SONG");
  return 2;
}
