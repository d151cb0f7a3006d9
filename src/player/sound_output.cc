/*
 * Judges from environment variables and the file system, without opening a device or connecting to
 * a server, whether sound output is possible. soundPlaces gathers the variables and the user id,
 * and soundOutputMayBeThere tries named servers, then devices, then sockets, stopping at the first
 * hit. Because the places are passed in as a struct, a caller can point root at another directory
 * tree.
 */
#include "player/sound_output.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// An unset variable and an empty one both come back as "", so the checks treat them alike.
std::string variable(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

bool isSocket(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// A playback device "pcmC<card>D<device>p": cards listed in /proc/asound
// are of no use without it (a container may see the host's list).
bool hasAlsaPlayback(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    // "pcmC0D0p" matches, while "pcmC0D0c", a capture device, does not.
    if (name.starts_with("pcmC") && name.ends_with("p")) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

SoundPlaces soundPlaces() {
  SoundPlaces places;
  places.uid = getuid();
  places.xdgRuntimeDir = variable("XDG_RUNTIME_DIR");
  places.pulseServer = variable("PULSE_SERVER");
  places.pulseRuntimePath = variable("PULSE_RUNTIME_PATH");
  places.pipewireRemote = variable("PIPEWIRE_REMOTE");
  places.pipewireRuntimeDir = variable("PIPEWIRE_RUNTIME_DIR");
  return places;
}

bool soundOutputMayBeThere(const SoundPlaces& places) {
  if (!places.pulseServer.empty() || !places.pipewireRemote.empty()) {
    return true;
  }
  const std::string& root = places.root;
  if (hasAlsaPlayback(root + "/dev/snd") || exists(root + "/dev/dsp")) {
    return true;
  }
  std::vector<std::string> pulseDirs, pipewireDirs;
  // Relative values mean nothing to the clients either.
  auto add = [](std::vector<std::string>* dirs, const std::string& dir,
                const char* below) {
    // Skipping an empty directory matters: an unset XDG_RUNTIME_DIR would otherwise turn into
    // "/pulse" at the top of the file system.
    if (!dir.empty() && dir[0] == '/') dirs->push_back(dir + below);
  };
  // Root goes before the system's own paths only; directories from the variables are used as
  // given. This one is tried even when XDG_RUNTIME_DIR is unset or points elsewhere.
  const std::string userRun = root + "/run/user/" + std::to_string(places.uid);
  add(&pulseDirs, places.pulseRuntimePath, "");
  add(&pulseDirs, places.xdgRuntimeDir, "/pulse");
  add(&pulseDirs, userRun, "/pulse");
  add(&pulseDirs, root + "/run", "/pulse");
  add(&pipewireDirs, places.pipewireRuntimeDir, "");
  add(&pipewireDirs, places.xdgRuntimeDir, "");
  add(&pipewireDirs, userRun, "");
  for (const std::string& dir : pulseDirs) {
    // For user 1000 with an empty root, one path tried is /run/user/1000/pulse/native. A plain
    // file there does not count.
    if (isSocket(dir + "/native")) return true;
  }
  for (const std::string& dir : pipewireDirs) {
    if (isSocket(dir + "/pipewire-0")) return true;
  }
  return false;
}
