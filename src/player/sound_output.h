// Whether a sound output could be there, looked at before a decoder is
// started: with none, the decoder could only fail, and some (ffplay) do so
// with exit status 0.
#ifndef QUAVRIX_PLAYER_SOUND_OUTPUT_H_
#define QUAVRIX_PLAYER_SOUND_OUTPUT_H_

#include <sys/types.h>

#include <string>

// Where the sound systems' clients look for a server or a device.
struct SoundPlaces {
  std::string root;  // prefixed to the system's own paths; "" for the real ones
  uid_t uid = 0;     // for /run/user/UID
  // The variables the clients read; empty when unset.
  std::string xdgRuntimeDir, pulseServer, pulseRuntimePath, pipewireRemote,
      pipewireRuntimeDir;
};

// This process's places: the real system and its environment.
SoundPlaces soundPlaces();

// True unless it is plain that no sound output can be opened: no ALSA
// playback device in /dev/snd, no OSS /dev/dsp, and no PulseAudio or
// PipeWire socket in the runtime directories ($XDG_RUNTIME_DIR, /run/user/UID,
// the clients' own variables) or the system-wide /run/pulse. A server named
// by PULSE_SERVER or PIPEWIRE_REMOTE is taken as there: it may be remote.
bool soundOutputMayBeThere(const SoundPlaces& places);

#endif  // QUAVRIX_PLAYER_SOUND_OUTPUT_H_
