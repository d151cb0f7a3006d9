// The play queue: an M3U playlist, one absolute path a line after the
// "#EXTM3U" line, kept in the user's state directory so that other players
// can open it too.
#ifndef QUAVRIX_PLAYER_QUEUE_H_
#define QUAVRIX_PLAYER_QUEUE_H_

#include <string>
#include <vector>

// $XDG_STATE_HOME/quavrix/queue.m3u when XDG_STATE_HOME is an absolute path,
// else ~/.local/state/quavrix/queue.m3u. Empty when there is no home.
std::string queuePath();

// Appends the songs in the queue, in order, to *songs; a missing file is an
// empty queue. False when the file is there but cannot be read: it must then
// not be replaced. Blank lines and '#' lines are passed over; a relative line
// (another program may write one) is taken relative to the playlist's
// directory.
bool readQueue(const std::string& path, std::vector<std::string>* songs);

// Replaces the queue by writing a new file beside it and renaming it into
// place, so a reader never sees half a queue. Makes the directories first.
// False on any failure, the old queue then standing.
bool writeQueue(const std::string& path, const std::vector<std::string>& songs);

#endif  // QUAVRIX_PLAYER_QUEUE_H_
