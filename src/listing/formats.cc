#include "listing/formats.h"

#include <cstdio>

#include "mpeg/rates.h"
#include "platform/console/terminal_text.h"

namespace {

constexpr const char* kFieldNames[] = {
    "number",  "directory", "file",  "path",    "size",       "time",
    "title",   "artist",    "album", "year",    "comment",    "track",
    "genre",   "version",   "layer", "bitrate", "samplerate", "crc",
    "padding", "seconds",   "vbr",
};

std::string bitRateText(int bitRate) {
  if (bitRate == kFreeRate) return "Free";
  if (bitRate == kBadRate) return "Bad";
  return std::to_string(bitRate);
}

// kHz as the detail screen writes them: 44.1, 48, 11.025.
std::string kHzText(int hz) {
  std::string text = std::to_string(hz / 1000);
  if (hz % 1000 != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", hz % 1000);
    text += fraction;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

std::string numberOrEmpty(int value) {
  return value < 0 ? "" : std::to_string(value);
}

std::string numberOrNull(int value) {
  return value < 0 ? "null" : std::to_string(value);
}

size_t utf8SequenceAt(const std::string& text, size_t at);

// A host path as JSON text: its bytes, each stray one that is no part of a
// UTF-8 sequence as U+FFFD, so that the document stays valid UTF-8.
std::string utf8Path(const std::string& path) {
  std::string text;
  for (size_t at = 0; at < path.size();) {
    const unsigned char b = static_cast<unsigned char>(path[at]);
    const size_t length = b < 0x80 ? 1 : utf8SequenceAt(path, at);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      ++at;
    } else {
      text.append(path, at, length);
      at += length;
    }
  }
  return text;
}

// A text the song may lack: null when it is empty.
std::string textOrNull(const std::string& text) {
  return text.empty() ? "null" : jsonString(text);
}

}  // namespace

std::string listingStart(ListFormat format) {
  switch (format) {
    case ListFormat::kTsv: {
      std::string header;
      for (const char* name : kFieldNames) {
        if (!header.empty()) header += '\t';
        header += name;
      }
      return header + "\n";
    }
    case ListFormat::kJson:
      return "[";
    case ListFormat::kM3u:
    case ListFormat::kM3u8:
      return "#EXTM3U\n";
  }
  return "";
}

std::string listingSeparator(ListFormat format) {
  return format == ListFormat::kJson ? "," : "";
}

std::string listingEnd(ListFormat format) {
  return format == ListFormat::kJson ? "\n]\n" : "";
}

std::string tsvLine(const SongFields& s) {
  const std::string fields[] = {
      std::to_string(s.number),
      s.directory,
      s.file,
      // One line a song: a control byte of a name is shown as '?'.
      withoutControls(utf8Path(s.path)),
      std::to_string(s.size),
      s.time,
      s.title,
      s.artist,
      s.album,
      s.year,
      s.comment,
      numberOrEmpty(s.track),
      numberOrEmpty(s.genre),
      s.version,
      s.layer,
      bitRateText(s.bitRate),
      s.sampleRate > 0 ? kHzText(s.sampleRate) : "",
      s.crc ? "yes" : "no",
      std::to_string(s.padding),
      std::to_string(s.seconds),
      s.vbr ? "yes" : "no",
  };
  static_assert(std::size(fields) == std::size(kFieldNames));
  size_t size = std::size(fields);
  for (const std::string& field : fields) size += field.size();
  std::string line;
  line.reserve(size);
  line += fields[0];
  for (size_t k = 1; k < std::size(fields); ++k) {
    line += '\t';
    line += fields[k];
  }
  line += '\n';
  return line;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", b);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string jsonObject(const SongFields& s) {
  const std::string bitRate = s.bitRate == kFreeRate || s.bitRate == kBadRate
                                  ? jsonString(bitRateText(s.bitRate))
                                  : std::to_string(s.bitRate);
  const std::string values[] = {
      std::to_string(s.number),
      s.knownDirectory ? jsonString(s.directory) : "null",
      jsonString(s.file),
      textOrNull(utf8Path(s.path)),
      std::to_string(s.size),
      textOrNull(s.time),
      textOrNull(s.title),
      textOrNull(s.artist),
      textOrNull(s.album),
      textOrNull(s.year),
      textOrNull(s.comment),
      numberOrNull(s.track),
      numberOrNull(s.genre),
      jsonString(s.version),
      jsonString(s.layer),
      bitRate,
      s.sampleRate > 0 ? kHzText(s.sampleRate) : "null",
      s.crc ? "true" : "false",
      std::to_string(s.padding),
      std::to_string(s.seconds),
      s.vbr ? "true" : "false",
  };
  static_assert(std::size(values) == std::size(kFieldNames));
  std::string object = "\n{";
  object.reserve(512);
  for (size_t k = 0; k < std::size(values); ++k) {
    if (k > 0) object += ", ";
    object += '"';
    object += kFieldNames[k];
    object += "\": ";
    object += values[k];
  }
  object += '}';
  return object;
}

std::string m3uEntry(const SongFields& s, const std::string& location) {
  // Only the texts the song has: "artist - title", or the one of them.
  std::string name = s.artist;
  if (!s.artist.empty() && !s.title.empty()) name += " - ";
  name += s.title;
  return "#EXTINF:" + std::to_string(s.seconds) + "," + name + "\n" + location +
         "\n";
}

namespace {

// The length of the UTF-8 sequence at text[at] when it is a whole, shortest
// one (a lead byte and its continuation bytes); 0 when it is not.
size_t utf8SequenceAt(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                  : lead >= 0xE0                 ? 3
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                                                 : 0;
  if (lead >= 0xF5) length = 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = static_cast<unsigned char>(text[at + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

// True when some byte of the path would act on a terminal or a player's
// line reader: a C0 control, DEL, or a C1 control, whether raw (0x80-0x9F
// outside a UTF-8 sequence) or in UTF-8 (U+0080-U+009F, C2 80-C2 9F).
// Other UTF-8 sequences, whose continuation bytes may fall in 0x80-0x9F,
// are text.
bool holdsControl(const std::string& path) {
  for (size_t at = 0; at < path.size();) {
    const unsigned char b = static_cast<unsigned char>(path[at]);
    if (b < 0x20 || b == 0x7F) return true;
    if (b < 0x80) {
      ++at;
      continue;
    }
    const size_t length = utf8SequenceAt(path, at);
    if (length == 0) {
      if (b <= 0x9F) return true;  // a raw C1 byte
      ++at;  // Latin-1 text, or a stray byte a terminal does not act on
      continue;
    }
    if (b == 0xC2 && static_cast<unsigned char>(path[at + 1]) <= 0x9F) {
      return true;
    }
    at += length;
  }
  return false;
}

}  // namespace

std::string m3uLocation(const std::string& hostPath) {
  if (!holdsControl(hostPath)) return hostPath;
  return m3uUrl(hostPath);
}

std::string m3uUrl(const std::string& hostPath) {
  // A Windows path: file:///C:/dir/name, or file://server/share/name.
  std::string path = hostPath;
  std::string url = "file://";
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') ||
                      (path[0] >= 'a' && path[0] <= 'z'));
  if (drive || path.starts_with("\\\\")) {
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    if (drive) {
      url += "/" + path.substr(0, 2);
      path.erase(0, 2);
    } else {
      path.erase(0, 2);
    }
  }
  for (char c : path) {
    const unsigned char b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                       (b >= '0' && b <= '9') || c == '/' || c == '-' ||
                       c == '_' || c == '.' || c == '~';
    if (plain) {
      url += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", b);
      url += escape;
    }
  }
  return url;
}
