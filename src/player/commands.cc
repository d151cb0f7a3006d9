#include "player/commands.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "player/decoder.h"
#include "player/interrupt.h"
#include "player/notice.h"
#include "player/play.h"
#include "player/queue.h"

namespace {

constexpr int kTrouble = 1;
constexpr const char* kPressAnyKey = "Press any key to return.";

// The song's path from the root. When the working directory's own path is
// too long to be had, "./" and the name: never a name that reads as an
// option. *absolute tells which.
std::string fullPath(const char* song, bool* absolute) {
  *absolute = true;
  if (song[0] == '/') return song;
  std::string cwd(4096, '\0');
  if (getcwd(cwd.data(), cwd.size()) == nullptr) {
    *absolute = false;
    return std::string("./") + song;
  }
  cwd.resize(cwd.find('\0'));
  return cwd + (cwd.back() == '/' ? "" : "/") + song;
}

// Why `song` cannot be played, or empty when it can.
std::string songTrouble(const std::string& song) {
  struct stat info;
  if (stat(song.c_str(), &info) != 0) return "there is no such file.";
  if (!S_ISREG(info.st_mode)) return "it is not a regular file.";
  return "";
}

// One line of news, a second line starting with `advice`, then the key.
int tellAndWait(const std::string& line, const std::string& advice = "") {
  tellUser(line);
  tellUser(advice + kPressAnyKey);
  waitForKey();
  return kTrouble;
}

// Takes the next playable song out of the queue into *song (left empty when
// none is left), telling of any that are missing. The queue is rewritten
// before the song plays, so that a Ctrl-C keeps the rest. False when the
// queue cannot be rewritten.
bool takeNext(const std::string& queue, std::string* song, bool* skipped) {
  std::vector<std::string> songs;
  if (!readQueue(queue, &songs)) return false;
  size_t taken = 0;
  while (song->empty() && taken < songs.size()) {
    const std::string& candidate = songs[taken++];
    const std::string trouble = songTrouble(candidate);
    if (trouble.empty()) {
      *song = candidate;
    } else {
      tellUser("quavrix-player: skipped \"" + candidate + "\": " + trouble);
      *skipped = true;
    }
  }
  if (taken == 0) return true;
  songs.erase(songs.begin(), songs.begin() + taken);
  return writeQueue(queue, songs);
}

}  // namespace

int playWithQueue(const char* song) {
  bool absolute;
  const std::string first = fullPath(song, &absolute);
  const std::string trouble = songTrouble(first);
  if (!trouble.empty()) {
    return tellAndWait("quavrix-player: cannot play \"" + std::string(song) +
                       "\": " + trouble);
  }
  Decoder decoder;
  if (!findDecoder(getenv("PATH"), &decoder)) {
    return tellAndWait(
        "quavrix-player: no decoder found on PATH (mpg123, ffplay, mpv or "
        "cvlc).",
        "Install one with \"sudo apt-get install mpg123\". ");
  }

  const std::string queue = queuePath();
  bool skipped = false;
  for (std::string next = first; !next.empty();) {
    std::string said;
    const PlayEnd end = playSong(decoder, next, &said);
    if (end == PlayEnd::kNotStarted) {
      return tellAndWait("quavrix-player: cannot start " + decoder.path + ".");
    }
    if (end == PlayEnd::kInterrupted) {
      dieOfEndingSignal();  // a SIGTERM or SIGHUP ends the player too
      break;
    }
    if (end == PlayEnd::kFailed) {
      // Shown only now, below a line of its own: while the decoder ran its
      // words would have painted over the screen.
      tellUser("quavrix-player: " + decoder.name + " could not play \"" + next +
               "\"; it said:");
      for (size_t at = 0; at < said.size();) {
        size_t nl = said.find('\n', at);
        if (nl == std::string::npos) nl = said.size();
        tellUser("  " + said.substr(at, nl - at));
        at = nl + 1;
      }
      skipped = true;
    }
    next.clear();
    if (!queue.empty() && !takeNext(queue, &next, &skipped)) {
      return tellAndWait("quavrix-player: cannot read or update the queue \"" +
                         queue + "\"; it was left as it is.");
    }
  }
  if (skipped) {
    tellUser(kPressAnyKey);
    waitForKey();
  }
  return skipped ? kTrouble : 0;
}

int addToQueue(const char* song) {
  bool absolute;
  const std::string path = fullPath(song, &absolute);
  const std::string trouble = songTrouble(path);
  if (!trouble.empty()) {
    return tellAndWait("quavrix-player: cannot queue \"" + std::string(song) +
                       "\": " + trouble);
  }
  // A relative line would be read relative to the playlist's directory.
  if (!absolute) {
    return tellAndWait("quavrix-player: cannot queue \"" + std::string(song) +
                       "\": the path of this directory is too long.");
  }
  if (path.find_first_of("\r\n") != std::string::npos) {
    return tellAndWait("quavrix-player: cannot queue \"" + path +
                       "\": a playlist cannot hold a line break in a name.");
  }
  const std::string queue = queuePath();
  std::vector<std::string> songs;
  if (!readQueue(queue, &songs)) {
    return tellAndWait("quavrix-player: cannot read the queue \"" + queue +
                       "\"; it was left as it is.");
  }
  songs.push_back(path);
  if (!writeQueue(queue, songs)) {
    return tellAndWait("quavrix-player: cannot write the queue \"" + queue +
                       "\".");
  }
  return 0;
}
