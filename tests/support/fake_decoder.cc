#include "support/fake_decoder.h"

#include <sys/stat.h>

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
  chmod(path.c_str(), executable ? 0755 : 0644);
}

const char kFakeDecoderComplaint[] = "ALSA lib pcm.c: cannot open device";

void makeFakeDecoder(const std::string& dir, const std::string& name,
                     FakeDecoderKind kind) {
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name;
  std::ofstream out(path);
  out << "#!/bin/sh\n";
  if (kind == FakeDecoderKind::kStubborn) {
    out << "trap '' INT TERM HUP\n"
           "echo $$ > \"$LOG.pid\"\n";
  }
  out << "printf '%s\\0' \"${0##*/}\" \"$@\" >> \"$LOG\"\n"
         "printf '\\n' >> \"$LOG\"\n";
  if (kind == FakeDecoderKind::kStubborn) {
    out << "exec /bin/sleep 30\n";
  } else {
    out << "echo '" << kFakeDecoderComplaint << "' >&2\nexit 1\n";
  }
  out.close();
  chmod(path.c_str(), 0755);
}

std::vector<DecoderCall> readDecoderCalls(const std::string& log) {
  std::vector<DecoderCall> calls;
  std::ifstream in(log, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    DecoderCall call;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\0');) {
      call.push_back(field);
    }
    calls.push_back(call);
  }
  return calls;
}
