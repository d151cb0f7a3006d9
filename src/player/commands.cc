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
#include "player/sound_output.h"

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

// "N songs stay queued. " for the advice line after a stop, or "" when none
// do.
std::string stillQueued(const std::string& queue) {
  std::vector<std::string> songs;
  if (queue.empty() || !readQueue(queue, &songs) || songs.empty()) return "";
  return std::to_string(songs.size()) +
         (songs.size() == 1 ? " song stays" : " songs stay") + " queued. ";
}

// Puts a song taken out of the queue but never played back at its head.
bool putBack(const std::string& queue, const std::string& song) {
  std::vector<std::string> songs;
  if (!readQueue(queue, &songs)) return false;
  songs.insert(songs.begin(), song);
  return writeQueue(queue, songs);
}

// The decoder's words as a terminal would have shown them, a line's last
// carriage return starting it again (status lines); tabs are blanks, each
// line is trimmed, and lines left blank go.
std::vector<std::string> shownLines(const std::string& said) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < said.size();) {
    size_t nl = said.find('\n', at);
    if (nl == std::string::npos) nl = said.size();
    std::string line = said.substr(at, nl - at);
    at = nl + 1;
    const size_t cr = line.rfind('\r');
    if (cr != std::string::npos) line.erase(0, cr + 1);
    for (char& c : line) {
      if (c == '\t') c = ' ';
    }
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(' ') + 1 - first));
  }
  return lines;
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

// Plays `first`, then the songs of the queue in order, until none is left,
// a song ends the run, or a signal stops it. Returns the exit status.
int playInTurn(const Decoder& decoder, const std::string& first,
               const std::string& queue) {
  bool skipped = false;
  bool played = false;  // and so the song now is from the queue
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
    // Either stops the run, so that the same words are not said once a song:
    // the songs still queued stay there.
    if (end == PlayEnd::kNoSound) {
      // Not played, so still waiting; should the queue refuse it, the line
      // names the song.
      if (played) putBack(queue, next);
      return tellAndWait("quavrix-player: " +
                             (played ? "\"" + next + "\" was not played"
                                     : std::string("nothing was played")) +
                             ": " + decoder.name + " found no sound output.",
                         stillQueued(queue));
    }
    if (end == PlayEnd::kFailed) {
      // Shown only now, below a line of its own: while the decoder ran its
      // words would have painted over the screen.
      tellUser("quavrix-player: " + decoder.name + " could not play \"" + next +
               "\"; it said:");
      for (const std::string& line : shownLines(said)) tellUser("  " + line);
      tellUser(stillQueued(queue) + kPressAnyKey);
      waitForKey();
      return kTrouble;
    }
    played = true;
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
  // Said before a decoder starts: some fail without a sound output only
  // after a while, and ffplay then exits as if it had played.
  if (!soundOutputMayBeThere(soundPlaces())) {
    return tellAndWait(
        "quavrix-player: nothing was played: no sound output found (no sound "
        "card, no PulseAudio or PipeWire server).",
        stillQueued(queue));
  }
  return playInTurn(decoder, first, queue);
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
  // The cataloguer reads the number at the end.
  tellResult("Queued \"" + path + "\": " + std::to_string(songs.size()) +
             (songs.size() == 1 ? " song" : " songs") + " waiting.");
  return 0;
}
