#include "tag/id3v2_tag.h"

#include <algorithm>
#include <cstring>

#include "tag/id3_genres.h"
#include "tag/id3v2_header.h"
#include "tag/id3v2_stream.h"
#include "tag/tag_text.h"

namespace {

// Room for a text frame's first 30 characters behind a long description.
constexpr size_t kMaxFrameRead = 1024;

enum Field {
  kTitle,
  kArtist,
  kAlbum,
  kYear,
  kOtherYear,  // release or original dates, when no recording year is given
  kComment,
  kTrack,
  kGenre,
};
constexpr int kNumFields = 8;

struct Wanted {
  const char* v22;  // the 2.2 frame id ("---": none)
  const char* v23;  // the 2.3 and 2.4 one
  Field field;
};
// clang-format off
constexpr Wanted kWanted[] = {
    {"TT2", "TIT2", kTitle},     {"TP1", "TPE1", kArtist},
    {"TAL", "TALB", kAlbum},     {"TYE", "TYER", kYear},
    {"---", "TDRC", kYear},      {"---", "TDRL", kOtherYear},
    {"TOR", "TORY", kOtherYear}, {"---", "TDOR", kOtherYear},
    {"COM", "COMM", kComment},   {"TRK", "TRCK", kTrack},
    {"TCO", "TCON", kGenre},
};
// clang-format on

size_t readTagBody(const void* context, uint32_t pos, uint8_t* buf, size_t n) {
  const TagBytes* bytes = static_cast<const TagBytes*>(context);
  return bytes->readAt(bytes->context, kId3v2HeaderSize + pos, buf, n);
}

// A frame's bytes within the body stream, from `start`.
struct FrameSpan {
  UnsyncStream* body;
  uint32_t start;
};

size_t readFrameSpan(const void* context, uint32_t pos, uint8_t* buf,
                     size_t n) {
  const FrameSpan* span = static_cast<const FrameSpan*>(context);
  return streamRead(span->body, span->start + pos, buf, n);
}

uint32_t bigEndian(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Four 7-bit bytes; false when a byte has its top bit set.
bool synchsafe(const uint8_t* p, uint32_t* v) {
  *v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] >= 0x80) return false;
    *v = *v << 7 | p[i];
  }
  return true;
}

bool isIdChar(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether a frame, the padding or the end of the body begins at `at`.
bool landsOnFrame(UnsyncStream* b, uint32_t at) {
  if (at == b->rawLength) return true;
  if (at > b->rawLength) return false;
  uint8_t id[4] = {};
  size_t got = streamRead(b, at, id, 4);
  if (got == 0 || id[0] == 0) return true;
  for (size_t i = 0; i < 4; ++i) {
    if (i >= got || !isIdChar(id[i])) return false;
  }
  return true;
}

// A 2.4 frame's size. Some writers put plain big-endian sizes there: when
// the two readings differ, the one after which a frame follows wins.
uint32_t frameSize24(UnsyncStream* b, uint32_t bodyAt, const uint8_t* p) {
  const uint32_t plain = bigEndian(p, 4);
  uint32_t safe;
  if (!synchsafe(p, &safe)) return plain;
  if (safe == plain || landsOnFrame(b, bodyAt + safe)) return safe;
  if (bodyAt + plain > bodyAt && landsOnFrame(b, bodyAt + plain)) return plain;
  return safe;
}

struct Texts {
  bool done[kNumFields] = {};
  int commentRank = 0;
  char title[30] = {}, artist[30] = {}, album[30] = {}, year[4] = {};
  char otherYear[4] = {};
  char comment[30] = {};
  int track = 0;
  int genre = kNoGenre;
};

// "(17)", "(17)Rock" and "17" name genre 17; "(RX)" and "(CR)" (remix,
// cover) name none unless a name follows; anything else is a name.
int genreOf(const char* t, size_t n) {
  size_t i = 0;
  if (n > 0 && t[0] == '(') {
    int v = 0;
    size_t j = 1;
    while (j < n && t[j] >= '0' && t[j] <= '9' && v < 1000) {
      v = v * 10 + (t[j++] - '0');
    }
    if (j > 1 && j < n && t[j] == ')') return v < kNumGenres ? v : kNoGenre;
    while (i < n && t[i] != ')') ++i;
    if (i == n) return genreNumber(t, n);
    ++i;
    return i < n ? genreNumber(t + i, n - i) : kNoGenre;
  }
  int v = 0;
  size_t j = 0;
  while (j < n && t[j] >= '0' && t[j] <= '9' && v < 1000) {
    v = v * 10 + (t[j++] - '0');
  }
  if (j > 0 && j == n) return v < kNumGenres ? v : kNoGenre;
  return genreNumber(t, n);
}

// The number before any "/" of "3/12": 1 to 255, else 0.
int trackOf(const char* t, size_t n) {
  int v = 0;
  size_t j = 0;
  while (j < n && t[j] == ' ') ++j;
  size_t digits = j;
  while (j < n && t[j] >= '0' && t[j] <= '9' && v < 1000) {
    v = v * 10 + (t[j++] - '0');
  }
  return j > digits && v <= 255 ? v : 0;
}

// A comment frame, read from its stream: its description may be of any
// length, and the text after it is what counts.
void takeComment(UnsyncStream* frame, Texts* t) {
  uint8_t head[4];  // the encoding and the language
  if (streamRead(frame, 0, head, 4) != 4 || head[0] > 3) return;
  const auto enc = static_cast<TextEncoding>(head[0]);
  const uint32_t unit =
      enc == TextEncoding::kUtf16 || enc == TextEncoding::kUtf16Be ? 2 : 1;
  // The description's first bytes tell which comment it is; its terminator
  // may lie far on, and without one there is no text. The stream is read
  // front to back only: what follows the terminator in the last block read
  // is the text's start.
  uint8_t desc[64];
  size_t numDescBytes = 0;
  uint32_t at = 4;
  uint8_t block[256];
  size_t got = 0, next = 0;
  bool ended = false;
  for (;;) {
    got = streamRead(frame, at, block, sizeof block);
    const size_t whole = got - got % unit;
    const size_t length = textLength(block, whole, enc, &next);
    const size_t keep = std::min(length, sizeof desc - numDescBytes);
    std::memcpy(desc + numDescBytes, block, keep);
    numDescBytes += keep;
    if (length < whole) {
      ended = true;
      break;
    }
    if (got < sizeof block) break;  // the frame ends within the description
    at += static_cast<uint32_t>(got);
  }
  char shown[4];
  const size_t numShown = convertText(desc, numDescBytes, enc, shown, 4);
  // The comment without a description is the one a player shows; an
  // iTunes one holds numbers for its own use.
  const int rank = numShown == 0                                         ? 2
                   : numShown == 4 && std::memcmp(shown, "iTun", 4) == 0 ? 0
                                                                         : 1;
  if (rank <= t->commentRank) return;
  t->commentRank = rank;
  uint8_t text[kMaxFrameRead];
  size_t have = 0;
  if (ended) {
    have = std::min(got - next, sizeof text);
    std::memcpy(text, block + next, have);
    if (got == sizeof block) {
      have += streamRead(frame, at + static_cast<uint32_t>(got), text + have,
                         sizeof text - have);
    }
  }
  std::memset(t->comment, 0, sizeof t->comment);
  convertText(text, textLength(text, have, enc, &next), enc, t->comment,
              sizeof t->comment);
}

// One frame's body, its encoding byte first.
void takeFrame(Field field, const uint8_t* buf, size_t n, Texts* t) {
  if (n < 1 || buf[0] > 3) return;  // no text, or an unknown encoding
  const auto enc = static_cast<TextEncoding>(buf[0]);
  const uint8_t* p = buf + 1;
  size_t left = n - 1;
  size_t next;
  t->done[field] = true;
  const size_t length = textLength(p, left, enc, &next);
  char text[64] = {};
  switch (field) {
    case kTitle:
      convertText(p, length, enc, t->title, sizeof t->title);
      break;
    case kArtist:
      convertText(p, length, enc, t->artist, sizeof t->artist);
      break;
    case kAlbum:
      convertText(p, length, enc, t->album, sizeof t->album);
      break;
    case kYear:
      convertText(p, length, enc, t->year, sizeof t->year);
      break;
    case kOtherYear:
      convertText(p, length, enc, t->otherYear, sizeof t->otherYear);
      break;
    case kTrack:
      t->track = trackOf(text, convertText(p, length, enc, text, sizeof text));
      break;
    case kGenre:
      t->genre = genreOf(text, convertText(p, length, enc, text, sizeof text));
      break;
    case kComment:
      break;
  }
}

bool wantedField(int version, const uint8_t* id, Field* field) {
  // Each id's length a constant: the compares are then a word's, not a
  // call for every frame and every id.
  for (const Wanted& w : kWanted) {
    if (version == 2 ? std::memcmp(id, w.v22, 3) == 0
                     : std::memcmp(id, w.v23, 4) == 0) {
      *field = w.field;
      return true;
    }
  }
  return false;
}

// Where the frames begin: past the extended header that a 2.3 or 2.4 tag
// may have (its size cut to the body's). False when that header cannot be
// read.
bool framesStart(int version, uint8_t tagFlags, UnsyncStream* b,
                 uint32_t* pos) {
  const uint32_t length = b->rawLength;
  *pos = 0;
  if (version < 3 || !(tagFlags & 0x40)) return true;  // none
  uint8_t e[4];
  if (streamRead(b, 0, e, 4) != 4) return false;
  uint32_t size;
  if (version == 3) {
    size = bigEndian(e, 4);  // not counting its own four bytes
    *pos = size > length - 4 ? length : size + 4;
  } else {
    if (!synchsafe(e, &size)) return false;
    *pos = size > length ? length : size;
  }
  return true;
}

// What a frame's flags (in its header h) say of its body: the bytes before
// its text, and whether it is unsynchronised. False for a compressed or
// encrypted frame, which cannot be read.
bool frameBodyOf(int version, uint8_t tagFlags, const uint8_t* h,
                 uint32_t* skip, bool* unsync) {
  const uint16_t flags = version == 2 ? 0 : bigEndian(h + 8, 2);
  *skip = 0;
  *unsync = false;
  if (version == 3) {
    if (flags & 0x00C0) return false;  // compressed or encrypted
    if (flags & 0x0020) *skip += 1;    // the group byte
  } else if (version == 4) {
    if (flags & 0x000C) return false;  // compressed or encrypted
    if (flags & 0x0040) *skip += 1;    // the group byte
    if (flags & 0x0001) *skip += 4;    // the data length
    *unsync = (flags & 0x0002) || (tagFlags & 0x80);
  }
  return true;
}

void readFrames(int version, uint8_t tagFlags, UnsyncStream* b, Texts* t) {
  const uint32_t length = b->rawLength;
  uint32_t pos;
  if (!framesStart(version, tagFlags, b, &pos)) return;
  const uint32_t headerSize = version == 2 ? 6 : 10;
  const int idSize = version == 2 ? 3 : 4;
  uint8_t buf[kMaxFrameRead];
  while (length - pos >= headerSize) {
    uint8_t h[10];
    if (streamRead(b, pos, h, headerSize) != headerSize) return;
    if (h[0] == 0) return;  // the padding
    for (int i = 0; i < idSize; ++i) {
      if (!isIdChar(h[i])) return;
    }
    const uint32_t bodyAt = pos + headerSize;
    uint32_t size = version == 2   ? bigEndian(h + 3, 3)
                    : version == 3 ? bigEndian(h + 4, 4)
                                   : frameSize24(b, bodyAt, h + 4);
    // A frame that claims more than the tag holds ends with the tag.
    if (size > length - bodyAt) size = length - bodyAt;
    pos = bodyAt + size;

    Field field;
    if (!wantedField(version, h, &field)) continue;
    if (field != kComment && t->done[field]) continue;
    uint32_t skip;
    bool unsync;
    if (!frameBodyOf(version, tagFlags, h, &skip, &unsync)) continue;
    if (skip >= size) continue;
    if (field == kComment) {
      FrameSpan span{b, bodyAt + skip};
      UnsyncStream frame{readFrameSpan, &span, size - skip, unsync};
      takeComment(&frame, t);
      continue;
    }
    size_t n = size - skip < kMaxFrameRead ? size - skip : kMaxFrameRead;
    size_t got = streamRead(b, bodyAt + skip, buf, n);
    if (unsync) got = removeUnsync(buf, got);
    takeFrame(field, buf, got, t);
  }
}

struct Memory {
  const uint8_t* data;
  size_t size;
};

size_t readMemory(void* context, uint32_t pos, uint8_t* buf, size_t n) {
  const Memory* m = static_cast<const Memory*>(context);
  if (pos >= m->size) return 0;
  if (n > m->size - pos) n = m->size - pos;
  std::memcpy(buf, m->data + pos, n);
  return n;
}

}  // namespace

bool readId3v2(const TagBytes& bytes, Mp3Info* block) {
  uint8_t h[kId3v2HeaderSize];
  // Too short for a tag: nothing is read (a file of size 0 may be a kernel's
  // view with bytes behind it).
  if (bytes.size < sizeof h) return false;
  if (bytes.readAt(bytes.context, 0, h, sizeof h) != sizeof h) return false;
  const int32_t tagSize = id3v2TagSize(h);
  const int version = h[3];
  if (tagSize == 0 || version < 2 || version > 4) return false;
  if (static_cast<uint32_t>(tagSize) > bytes.size) return false;
  const uint8_t tagFlags = h[5];
  const bool footer = version == 4 && (tagFlags & 0x10);

  Texts t;
  // A 2.2 or 2.3 tag is unsynchronised as a whole (a 2.4 one frame by
  // frame): its frames' places count the bytes left once that is undone.
  UnsyncStream body{readTagBody, &bytes,
                    static_cast<uint32_t>(tagSize) - kId3v2HeaderSize -
                        (footer ? kId3v2HeaderSize : 0),
                    version < 4 && (tagFlags & 0x80)};
  // A compressed 2.2 tag has no frames that can be read.
  const bool readable = !(version == 2 && (tagFlags & 0x40));
  if (readable) readFrames(version, tagFlags, &body, &t);

  Mp3Info out;
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.tagID, "TAG", 3);
  std::memcpy(out.mp3Title, t.title, 30);
  std::memcpy(out.mp3Artist, t.artist, 30);
  std::memcpy(out.mp3Album, t.album, 30);
  std::memcpy(out.mp3Year, t.done[kYear] ? t.year : t.otherYear, 4);
  std::memcpy(out.mp3Comment, t.comment, 30);
  if (t.track != 0) {  // the ID3v1.1 layout
    out.mp3Comment[28] = 0;
    out.mp3Comment[29] = static_cast<char>(t.track);
  }
  out.mp3Genre = static_cast<char>(t.genre);
  *block = out;
  return true;
}

bool readId3v2(const uint8_t* data, size_t size, Mp3Info* block) {
  Memory m{data, size};
  const uint32_t size32 = size > UINT32_MAX ? UINT32_MAX : size;
  return readId3v2(TagBytes{readMemory, &m, size32}, block);
}
