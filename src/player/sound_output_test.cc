/*
 * Checks soundOutputMayBeThere against a table of made-up systems. Each case gets a temporary
 * directory of its own as the root, filled with the sockets and plain files it lists. A
 * SoundPlaces is then pointed at that root, adjusted by the case if it has a hook, and the answer
 * compared with the expected one. What the machine running the test has for sound is thus kept out
 * of the result.
 */
#include "player/sound_output.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"

namespace {

void makeSocket(const std::string& path) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // Strictly less, as the copy below adds no terminator: the zeroed address supplies it, and needs
  // one byte left over.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(
      bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Closing does not unlink: the socket's name stays in the file system, with nobody listening
  // behind it.
  close(fd);
}

void makeFile(const std::string& path) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  // Opening for output creates the file, and the temporary closes it at the end of the statement.
  std::ofstream(path) << "";
}

}  // namespace

// Each place a sound output is found by, on a system that has nothing else:
// paths below the fake root, "R" standing for XDG_RUNTIME_DIR's directory.
TEST(SoundOutput, FoundOnlyWhereAClientWouldFindOne) {
  struct Case {
    const char* what;
    std::vector<const char*> sockets, files;
    bool found;
    // Captures nothing, so a case that needs the root reads it from the SoundPlaces it is given.
    void (*vary)(SoundPlaces*) = nullptr;
  };
  const Case cases[] = {
      {"nothing", {}, {}, false},
      {"ALSA playback device", {}, {"dev/snd/pcmC0D3p"}, true},
      {"ALSA capture and control only",
       {},
       {"dev/snd/pcmC0D0c", "dev/snd/controlC0", "dev/snd/timer"},
       false},
      {"a card listed but no device node", {}, {"proc/asound/cards"}, false},
      {"OSS", {}, {"dev/dsp"}, true},
      {"PulseAudio in XDG_RUNTIME_DIR", {"R/pulse/native"}, {}, true},
      {"a file where the socket goes", {}, {"R/pulse/native"}, false},
      {"PipeWire in XDG_RUNTIME_DIR", {"R/pipewire-0"}, {}, true},
      {"PulseAudio in /run/user/UID", {"run/user/1234/pulse/native"}, {}, true},
      {"another user's", {"run/user/99/pulse/native"}, {}, false},
      {"PipeWire in /run/user/UID", {"run/user/1234/pipewire-0"}, {}, true},
      {"system-wide PulseAudio", {"run/pulse/native"}, {}, true},
      {"PULSE_SERVER",
       {},
       {},
       true,
       [](SoundPlaces* p) { p->pulseServer = "tcp:10.0.0.2"; }},
      {"PIPEWIRE_REMOTE",
       {},
       {},
       true,
       [](SoundPlaces* p) { p->pipewireRemote = "pipewire-1"; }},
      {"PULSE_RUNTIME_PATH",
       {"elsewhere/native"},
       {},
       true,
       [](SoundPlaces* p) { p->pulseRuntimePath = p->root + "/elsewhere"; }},
      {"PIPEWIRE_RUNTIME_DIR",
       {"elsewhere/pipewire-0"},
       {},
       true,
       [](SoundPlaces* p) { p->pipewireRuntimeDir = p->root + "/elsewhere"; }},
      {"a relative XDG_RUNTIME_DIR",
       {"R/pulse/native"},
       {},
       false,
       [](SoundPlaces* p) { p->xdgRuntimeDir = "R"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir root;
    auto at = [&](const std::string& relative) { return root.file(relative); };
    for (const char* s : c.sockets) makeSocket(at(s));
    for (const char* f : c.files) makeFile(at(f));
    SoundPlaces places;
    places.root = root.path();
    // Matches run/user/1234 in the table, so that run/user/99 belongs to somebody else.
    places.uid = 1234;
    places.xdgRuntimeDir = at("R");
    // Comes after the defaults: a case may replace xdgRuntimeDir, as the relative "R" does, or
    // build a path from root, which must be set by then.
    if (c.vary) c.vary(&places);
    EXPECT_EQ(soundOutputMayBeThere(places), c.found);
  }
}
