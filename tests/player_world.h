// The harness of the player's tests: one run of the quavrix-player program
// in a fresh temporary world, with fake decoders on PATH (shell scripts that
// record their arguments in $LOG), through pipes or on a pseudo-terminal.
#ifndef QUAVRIX_TESTS_PLAYER_WORLD_H_
#define QUAVRIX_TESTS_PLAYER_WORLD_H_

#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"
#include "support/fake_decoder.h"

using Call = DecoderCall;

// Makes a small file at path.
void touch(const std::string& path);

// How one run went.
struct Outcome {
  bool exited = false;  // false: killed, by the alarm when it hung
  int status = -1;
  bool waitedForKey = false;  // seen waiting for the late key
  std::string output;         // stdout and stderr
};

// One run of the player in a fresh temporary world: bin/ for decoders,
// state/ for XDG_STATE_HOME, home/ for HOME, music/ as the working
// directory.
class PlayerWorld {
  ScopedTempDir tmp_;  // first: the other members are built from it

 public:
  PlayerWorld() {
    for (const char* dir : {"bin", "state", "home", "music"}) {
      mkdir(tmp_.file(dir).c_str(), 0755);
    }
    makeSoundServerSocket(tmp_.file("run"));
  }
  std::string root(const std::string& relative) const {
    return tmp_.file(relative);
  }
  std::string bin() const { return tmp_.file("bin"); }
  std::string music(const std::string& name = "") const {
    return tmp_.file("music") + (name.empty() ? "" : "/" + name);
  }
  std::string queueFile() const { return tmp_.file("state/quavrix/queue.m3u"); }
  std::vector<Call> calls() const { return readDecoderCalls(tmp_.file("log")); }

  std::string path;                        // PATH; bin() unless a test sets it
  std::string state = tmp_.file("state");  // XDG_STATE_HOME; "" unset
  // XDG_RUNTIME_DIR, with a sound server's socket; "" unset.
  std::string runtime = tmp_.file("run");
  std::string input;    // stdin, closed after it (on a pipe)
  std::string lateKey;  // written once the player is seen waiting
  // On a pipe: stdin stays open until the player has ended, so one that
  // waits for a key hangs until the alarm kills it.
  bool holdInput = false;
  bool onTerminal = false;        // stdin, stdout, stderr a pseudo-terminal
  bool ignoreInterrupts = false;  // as the cataloguer leaves SIGINT
  // On a terminal: typed once the decoder has recorded its first call.
  std::string typeWhilePlaying;
  // Sent to the player once the decoder has recorded its first call.
  int signalWhilePlaying = 0;
  int cwdFd = -1;         // when set, the working directory instead of music/
  bool asNobody = false;  // run as nobody:nogroup, from a copy it can reach
  std::vector<std::string> extraEnv;  // "NAME=value" added
  struct termios after = {};          // the terminal's settings after the run

  Outcome run(std::vector<std::string> args);

 private:
  std::vector<std::string> environment() const {
    std::vector<std::string> env = {"PATH=" + (path.empty() ? bin() : path),
                                    "LOG=" + tmp_.file("log"),
                                    "HOME=" + tmp_.file("home")};
    if (!state.empty()) env.push_back("XDG_STATE_HOME=" + state);
    if (!runtime.empty()) env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return env;
  }
};

// Polls done every 10 ms for up to 5 s; true once it holds.
bool waitUntil(const std::function<bool()>& done);

// A stubborn fake decoder's process id, once it has started.
pid_t decoderPid(const PlayerWorld& world);

// False once the process has ended, as a zombie too.
bool alive(pid_t pid);

// Waits for a process that should end within a few graces.
bool endsSoon(pid_t pid);

#endif  // QUAVRIX_TESTS_PLAYER_WORLD_H_
