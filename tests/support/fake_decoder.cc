/*
 * Writes shell scripts that stand in for decoders, and reads back the log they leave. A script
 * appends one line per call to the file named by $LOG, with a 0x00 after each field, and
 * readDecoderCalls splits lines and fields by the same two marks. What a script does after logging
 * depends on its kind: end, sleep, or write messages to stderr.
 */
#include "support/fake_decoder.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

void makeFakeDecoder(const std::string& dir, const std::string& name,
                     bool executable, bool sleeps) {
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name;
  // One line a call, its fields ended by 0x00, so blanks and quotes survive.
  std::ofstream(path) << "#!/bin/sh\n"
                         "printf '%s\\0' \"${0##*/}\" \"$@\" >> \"$LOG\"\n"
                         "printf '\\n' >> \"$LOG\"\n"
                      << (sleeps ? "exec /bin/sleep 30\n" : "");
  // The stream above is a temporary, closed by the end of its statement, so the script is whole
  // before its mode is set.
  chmod(path.c_str(), executable ? 0755 : 0644);
}

const char kFakeDecoderComplaint[] = "ALSA lib pcm.c: cannot open device";

void makeFakeDecoder(const std::string& dir, const std::string& name,
                     FakeDecoderKind kind) {
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name;
  std::ofstream out(path);
  out << "#!/bin/sh\n";
  // The trap and the process id come before the log line, so a test that sees the call logged can
  // already send signals. The later exec keeps both the process id and the ignored signals.
  if (kind == FakeDecoderKind::kStubborn) {
    out << "trap '' INT TERM HUP\n"
           "echo $$ > \"$LOG.pid\"\n";
  }
  out << "printf '%s\\0' \"${0##*/}\" \"$@\" >> \"$LOG\"\n"
         "printf '\\n' >> \"$LOG\"\n";
  if (kind == FakeDecoderKind::kStubborn) {
    out << "exec /bin/sleep 30\n";
  } else if (kind == FakeDecoderKind::kNoSoundOutput) {
    out << "echo 'SDL_OpenAudio (2 channels, 44100 Hz): ALSA: Could not "
           "open audio device: No such file or directory' >&2\n"
           "echo 'No more combinations to try, audio open failed' >&2\n"
           "exit 0\n";
  } else {
    // A banner whose lines begin with a tab, a status line redrawn after a
    // carriage return, and the complaint.
    out << "printf 'High Performance MPEG Audio Player\\n' >&2\n"
           "printf '\\tversion 1.31.2; written by others\\n\\n' >&2\n"
           "printf '[0:00] Decoding\\r[0:01] Stopped\\n' >&2\n"
           "echo '"
        << kFakeDecoderComplaint << "' >&2\nexit 1\n";
  }
  // Closed before it becomes executable: this flushes the text, and a file still open for writing
  // may be refused by exec.
  out.close();
  chmod(path.c_str(), 0755);
}

void makeSoundServerSocket(const std::string& dir) {
  mkdir(dir.c_str(), 0700);
  mkdir((dir + "/pulse").c_str(), 0700);
  const std::string path = dir + "/pulse/native";
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The path must leave room for a closing 0x00, which the zeroed address supplies, as copy adds
  // none. A longer path makes no socket.
  if (path.size() >= sizeof address.sun_path) return;
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // The socket's file stays when it is closed: no server needs to listen.
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  close(fd);
}

std::vector<DecoderCall> readDecoderCalls(const std::string& log) {
  std::vector<DecoderCall> calls;
  std::ifstream in(log, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    DecoderCall call;
    std::istringstream fields(line);
    // An empty argument is kept, but nothing is added after the last 0x00: "a\0\0" gives "a" and
    // "".
    for (std::string field; std::getline(fields, field, '\0');) {
      call.push_back(field);
    }
    calls.push_back(call);
  }
  return calls;
}
