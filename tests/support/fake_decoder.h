// Test support: fake decoders, shell scripts that record how they were
// called, for tests that run quavrix-player with them on PATH.
#ifndef QUAVRIX_TESTS_SUPPORT_FAKE_DECODER_H_
#define QUAVRIX_TESTS_SUPPORT_FAKE_DECODER_H_

#include <string>
#include <vector>

// One call: the decoder's name, then its arguments after argument 0.
using DecoderCall = std::vector<std::string>;

// Writes dir/name, a script that appends its call to the file named by $LOG
// and then, when `sleeps`, waits 30 s so that a test can interrupt it. The
// directory is made if missing. Not executable when `executable` is false.
void makeFakeDecoder(const std::string& dir, const std::string& name,
                     bool executable = true, bool sleeps = false);

enum class FakeDecoderKind {
  // Ignores SIGINT, SIGTERM and SIGHUP and waits 30 s: only SIGKILL ends it.
  // Its process id is in $LOG.pid before its call is in $LOG.
  kStubborn,
  // Writes a banner (its second line begun with a tab), a status line that
  // a carriage return redraws, and a sound system's complaint on stderr, as
  // mpg123 does, and exits with status 1.
  kFailsLoudly,
  // Writes what ffplay writes without a sound output, "audio open failed"
  // on stderr, and exits with status 0 as ffplay does.
  kNoSoundOutput,
};
void makeFakeDecoder(const std::string& dir, const std::string& name,
                     FakeDecoderKind kind);
// The words a kFailsLoudly decoder writes.
extern const char kFakeDecoderComplaint[];

// Makes dir/pulse/native a socket, as a PulseAudio server's, so that the
// player started with XDG_RUNTIME_DIR=dir finds a sound output to try.
void makeSoundServerSocket(const std::string& dir);

// The calls recorded in a $LOG file, in order; none when it is missing.
std::vector<DecoderCall> readDecoderCalls(const std::string& log);

#endif  // QUAVRIX_TESTS_SUPPORT_FAKE_DECODER_H_
