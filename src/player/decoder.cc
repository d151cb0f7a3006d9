#include "player/decoder.h"

#include "platform/launch/posix_process.h"

namespace {

// In order of preference.
constexpr const char* kDecoderNames[] = {"mpg123", "ffplay", "mpv", "cvlc"};

// "file://" and the path with every byte but the unreserved ones and '/'
// percent-encoded.
std::string fileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
        (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_' ||
        u == '~' || u == '/') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[u >> 4];
      uri += kHex[u & 15];
    }
  }
  return uri;
}

}  // namespace

bool findDecoder(const char* pathList, Decoder* decoder) {
  const std::string dirs =
      pathList != nullptr ? pathList : "/usr/local/bin:/usr/bin:/bin";
  for (const char* name : kDecoderNames) {
    for (size_t start = 0; start <= dirs.size();) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      // An empty entry would mean the current directory: not a place to
      // pick up a program from.
      if (end > start) {
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (isExecutableFile(candidate)) {
          decoder->name = name;
          decoder->path = candidate;
          return true;
        }
      }
      start = end + 1;
    }
  }
  return false;
}

std::vector<std::string> decoderArgs(const Decoder& decoder,
                                     const std::string& song, bool onTerminal) {
  std::vector<std::string> args = {decoder.path};
  if (decoder.name == "mpg123") {
    // Outputs that give up at once without a sound device: the others
    // (OpenAL, JACK) can spin or wait for ever.
    args.insert(args.end(), {"-o", "pulse,alsa,oss"});
    if (onTerminal) args.push_back("-C");
    args.push_back(song);
  } else if (decoder.name == "ffplay") {
    args.insert(args.end(), {"-nodisp", "-autoexit", song});
  } else if (decoder.name == "mpv") {
    args.insert(args.end(), {"--no-video", song});
  } else {
    args.insert(args.end(),
                {"--play-and-exit", song[0] == '/' ? fileUri(song) : song});
  }
  return args;
}

const char* noSoundOutputWords(const Decoder& decoder) {
  // Read on the error output of each decoder run with no sound device and
  // no server; a line for a single output that failed is not enough, as
  // another may still work. ffplay and cvlc exit 0 then. mpv says so on its
  // standard output, the terminal, and exits 2: a failure told as such.
  if (decoder.name == "mpg123") return "Found no driver out of";
  if (decoder.name == "ffplay") return "audio open failed";
  if (decoder.name == "cvlc") return "failed to create audio output";
  return nullptr;
}
