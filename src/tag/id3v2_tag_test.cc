#include "tag/id3v2_tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
          static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string safe32(uint32_t v) {
  return {static_cast<char>((v >> 21) & 0x7F),
          static_cast<char>((v >> 14) & 0x7F),
          static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// Frames of each version: id, size, (flags,) body.
std::string frame22(const std::string& id, const std::string& body) {
  return id + be32(body.size()).substr(1) + body;
}
std::string frame23(const std::string& id, const std::string& body,
                    uint16_t flags = 0) {
  return id + be32(body.size()) + static_cast<char>(flags >> 8) +
         static_cast<char>(flags) + body;
}
std::string frame24(const std::string& id, const std::string& body,
                    uint16_t flags = 0) {
  return id + safe32(body.size()) + static_cast<char>(flags >> 8) +
         static_cast<char>(flags) + body;
}
// A text frame's body: the encoding byte, then the text.
std::string text(int encoding, const std::string& s) {
  return static_cast<char>(encoding) + s;
}
// A comment's body: encoding, language, description, its terminator, text.
std::string comm(const std::string& desc, const std::string& s) {
  return "\0eng"s + desc + '\0' + s;
}

// The header, the body and `padding` zero bytes, then some audio.
std::string tag(int version, int flags, const std::string& body,
                size_t padding = 16) {
  std::string all = body + std::string(padding, '\0');
  return "ID3"s + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
         safe32(all.size()) + all + "\xFF\xFB\x90\x44"s;
}

// Unsynchronisation: a zero after every 0xFF that precedes 0xE0 or more, or
// a zero.
std::string unsync(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (static_cast<uint8_t>(s[i]) == 0xFF &&
        (i + 1 == s.size() || static_cast<uint8_t>(s[i + 1]) >= 0xE0 ||
         s[i + 1] == 0)) {
      out += '\0';
    }
  }
  return out;
}

struct Block {
  bool ok = false;
  Mp3Info info{};
  std::string field(const char* p, size_t n) const {
    return std::string(p, strnlen(p, n));
  }
  std::string title() const { return field(info.mp3Title, 30); }
  std::string artist() const { return field(info.mp3Artist, 30); }
  std::string album() const { return field(info.mp3Album, 30); }
  std::string year() const { return field(info.mp3Year, 4); }
  std::string comment() const { return field(info.mp3Comment, 30); }
  int track() const {
    const auto n = static_cast<uint8_t>(info.mp3Comment[29]);
    return info.mp3Comment[28] == 0 && n != 0 ? n : -1;
  }
  int genre() const { return static_cast<uint8_t>(info.mp3Genre); }
};

Block read(const std::string& file) {
  Block b;
  std::memset(&b.info, 0x5A, sizeof b.info);
  b.ok = readId3v2(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                   &b.info);
  return b;
}

TEST(ReadId3v2, LaysOutAnId3v11BlockByteForByte) {
  Block b = read(tag(
      3, 0,
      frame23("TIT2", text(0, "Title")) + frame23("TPE1", text(0, "Artist")) +
          frame23("TALB", text(0, "Album")) + frame23("TYER", text(0, "1999")) +
          frame23("COMM", comm("", "Nice")) + frame23("TRCK", text(0, "7/12")) +
          frame23("TCON", text(0, "(17)"))));
  ASSERT_TRUE(b.ok);
  std::string want = "TAG"s + "Title" + std::string(25, '\0') + "Artist" +
                     std::string(24, '\0') + "Album" + std::string(25, '\0') +
                     "1999" + "Nice" + std::string(24, '\0') + '\0' + '\7' +
                     '\x11';
  ASSERT_EQ(want.size(), 128u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.info), 128), want);
}

TEST(ReadId3v2, EveryVersionAndEncoding) {
  const std::string utf16Title =
      "\xFF\xFE"
      "C\0a\0f\0\xE9\0"s;  // LE + BOM
  struct Case {
    const char* name;
    std::string file;
    std::string title, artist, album, year, comment;
    int track, genre;
  } cases[] = {
      {"2.2",
       tag(2, 0,
           frame22("TT2", text(0, "T2")) + frame22("TP1", text(0, "A2")) +
               frame22("TAL", text(0, "B2")) + frame22("TYE", text(0, "1987")) +
               frame22("COM", comm("", "C2")) + frame22("TRK", text(0, "3")) +
               frame22("TCO", text(0, "(8)Jazz"))),
       "T2", "A2", "B2", "1987", "C2", 3, 8},
      {"2.3 utf16",
       tag(3, 0,
           frame23("TIT2", text(1, utf16Title)) +
               frame23("TPE1", text(1, "\0B\0o\0b"s)) +
               frame23("TCON", text(1, "R\0o\0c\0k\0"s))),
       "Caf\xE9", "Bob", "", "", "", -1, 17},
      {"2.4 utf8",
       tag(4, 0,
           frame24("TIT2", text(3, "\xE2\x82\xAC 5\0x"s)) +
               frame24("TPE1", text(2, "\0\xE9\x4E\x2D"s)) +
               frame24("TDRC", text(3, "2004-05-01")) +
               frame24("TCON", text(3, "Hip Hop"))),
       "\x80 5", "\xE9?", "", "2004", "", -1, 7},
      // A release or original year only when there is no recording year.
      {"other years",
       tag(4, 0,
           frame24("TDRL", text(0, "2001-02")) +
               frame24("TDOR", text(0, "1970"))),
       "", "", "", "2001", "", -1, 255},
      {"recording year first",
       tag(3, 0,
           frame23("TORY", text(0, "1970")) + frame23("TYER", text(0, "1985"))),
       "", "", "", "1985", "", -1, 255},
      // 30 bytes kept; a comment of 28 before the track number.
      {"cut",
       tag(3, 0,
           frame23("TIT2", text(0, std::string(40, 'x'))) +
               frame23("COMM", comm("", std::string(40, 'c'))) +
               frame23("TRCK", text(0, "12"))),
       std::string(30, 'x'), "", "", "", std::string(28, 'c'), 12, 255},
      {"no track", tag(3, 0, frame23("COMM", comm("", std::string(40, 'c')))),
       "", "", "", "", std::string(30, 'c'), -1, 255},
      // The comment a player shows: no description, never iTunes' own.
      {"comments",
       tag(3, 0,
           frame23("COMM", comm("iTunNORM", " 0000")) +
               frame23("COMM", comm("url", "second")) +
               frame23("COMM", comm("", "third")) +
               frame23("COMM", comm("", "fourth"))),
       "", "", "", "", "third", -1, 255},
      // Genres: a number alone, a remix, a number too large, no such name.
      {"genre 2.4 number", tag(4, 0, frame24("TCON", text(0, "52"))), "", "",
       "", "", "", -1, 52},
      {"genre remix", tag(3, 0, frame23("TCON", text(0, "(RX)"))), "", "", "",
       "", "", -1, 255},
      {"genre cover name", tag(3, 0, frame23("TCON", text(0, "(CR)Ska"))), "",
       "", "", "", "", -1, 21},
      {"genre too large", tag(3, 0, frame23("TCON", text(0, "(200)"))), "", "",
       "", "", "", -1, 255},
      {"genre unknown", tag(3, 0, frame23("TCON", text(0, "Chiptune"))), "", "",
       "", "", "", -1, 255},
      // An extended header in 2.3 (size after itself) and 2.4 (whole size).
      {"2.3 extended",
       tag(3, 0x40, be32(6) + "\0\0\0\0\0\0"s + frame23("TIT2", text(0, "X3"))),
       "X3", "", "", "", "", -1, 255},
      {"2.4 extended",
       tag(4, 0x40, safe32(6) + "\x01\0"s + frame24("TIT2", text(0, "X4"))),
       "X4", "", "", "", "", -1, 255},
      // Compressed and encrypted frames are passed over.
      {"2.3 compressed",
       tag(3, 0,
           frame23("TIT2", text(0, "zz"), 0x0080) +
               frame23("TPE1", text(0, "e"), 0x0040) +
               frame23("TIT2", text(0, "Plain"))),
       "Plain", "", "", "", "", -1, 255},
      {"2.4 compressed",
       tag(4, 0,
           frame24("TIT2", text(0, "zz"), 0x0008) +
               frame24("TPE1", text(0, "e"), 0x0004) +
               frame24("TIT2", text(0, "Plain"))),
       "Plain", "", "", "", "", -1, 255},
      // A group byte, and a data length in front of the text.
      {"2.4 group and length",
       tag(4, 0, frame24("TIT2", "\x07"s + be32(3) + text(0, "GL"), 0x0041)),
       "GL", "", "", "", "", -1, 255},
      // Whole-tag unsynchronisation in 2.3: the zeros after FF go.
      {"2.3 unsync",
       tag(3, 0x80,
           unsync(frame23("TIT2", text(0, "\xFF\xE0!")) +
                  frame23("TPE1", text(0, "\xFF")))),
       "\xFF\xE0!", "\xFF", "", "", "", -1, 255},
      {"2.2 unsync",
       tag(2, 0x80,
           unsync(frame22("TT2", text(1,
                                      "\xFF\xFE"
                                      "A\0"s)) +
                  frame22("TP1", text(0, "B")))),
       "A", "B", "", "", "", -1, 255},
      // In 2.4 per frame: its size counts the stuffed bytes.
      {"2.4 frame unsync",
       tag(4, 0,
           frame24("TIT2",
                   unsync(text(1,
                               "\xFF\xFE"
                               "\xFF\0"s)),
                   0x0002) +
               frame24("TPE1", text(0, "Next"))),
       "\xFF", "Next", "", "", "", -1, 255},
      // A 2.4 frame size written as plain big-endian: the next frame found.
      {"2.4 plain size",
       tag(4, 0,
           "TIT2"s + be32(200) + "\0\0"s + text(0, std::string(199, 'p')) +
               frame24("TPE1", text(0, "After"))),
       std::string(30, 'p'), "After", "", "", "", -1, 255},
      // A frame claiming more than the tag holds: its text up to the tag's
      // end, and the audio after the tag is not read as text.
      {"runs past",
       tag(3, 0, "TIT2"s + be32(100000) + "\0\0"s + text(0, "Sh"), 0), "Sh", "",
       "", "", "", -1, 255},
      // Frames after the padding, or after a frame id that is not one, are
      // not read.
      {"after padding",
       tag(3, 0,
           frame23("TIT2", text(0, "Before")) + std::string(8, '\0') +
               frame23("TPE1", text(0, "Lost"))),
       "Before", "", "", "", "", -1, 255},
      {"bad id",
       tag(3, 0,
           frame23("TIT2", text(0, "Before")) + frame23("ti!2", text(0, "x")) +
               frame23("TPE1", text(0, "Lost"))),
       "Before", "", "", "", "", -1, 255},
      // An unknown encoding gives no text; a compressed 2.2 tag nothing.
      {"bad encoding", tag(3, 0, frame23("TIT2", text(7, "What"))), "", "", "",
       "", "", -1, 255},
      {"2.2 compressed", tag(2, 0x40, frame22("TT2", text(0, "zz"))), "", "",
       "", "", "", -1, 255},
      {"empty", tag(3, 0, ""), "", "", "", "", "", -1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block b = read(c.file);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(std::string(b.info.tagID, 3), "TAG");
    EXPECT_EQ(b.title(), c.title);
    EXPECT_EQ(b.artist(), c.artist);
    EXPECT_EQ(b.album(), c.album);
    EXPECT_EQ(b.year(), c.year);
    EXPECT_EQ(b.comment(), c.comment);
    EXPECT_EQ(b.track(), c.track);
    EXPECT_EQ(b.genre(), c.genre);
  }
}

TEST(ReadId3v2, NoTagLeavesTheBlockAlone) {
  const std::string good = tag(3, 0, frame23("TIT2", text(0, "T")));
  std::string version5 = good, badSize = good, longer = good;
  version5[3] = 5;
  badSize[7] = '\x80';
  // A tag larger than the file: no tag, as the frame search has it.
  longer.resize(20);
  for (const std::string& file : {std::string("\xFF\xFB\x90\x44"), version5,
                                  badSize, longer, std::string("ID3")}) {
    Block b = read(file);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.info.tagID[0], 0x5A);
  }
}

// An unsynchronised 2.3 tag whose cover is larger than any cap: the frames
// after it are found by their places once the stuffing is taken out, as
// eyeD3 finds them. The cover's 0xFF bytes each gain a zero in the file.
TEST(ReadId3v2, FramesAfterAHugeUnsynchronisedCover) {
  for (size_t coverSize :
       {size_t{1000}, size_t{(1u << 20) + 5000}, size_t{3u << 20}}) {
    SCOPED_TRACE(coverSize);
    const std::string cover =
        "\0image/jpeg\0\x03\0"s + std::string(coverSize, '\xFF');
    const std::string body = frame23("APIC", cover) +
                             frame23("TIT2", text(0, "After the cover")) +
                             frame23("TPE1", text(0, "The Band")) +
                             frame23("COMM", comm("", "\xFF\xE0 stuffed"));
    Block b = read(tag(3, 0x80, unsync(body)));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.title(), "After the cover");
    EXPECT_EQ(b.artist(), "The Band");
    EXPECT_EQ(b.comment(), "\xFF\xE0 stuffed");
  }
}

// However many frames follow a large cover, an unsynchronised tag is read
// once, front to back: no frame sends the reader back to the tag's start.
TEST(ReadId3v2, AnUnsynchronisedTagIsReadOnce) {
  std::string body = frame23("APIC", std::string(1u << 20, '\xFF'));
  for (int k = 0; k < 200; ++k) {
    body += frame23("COMM", comm("d" + std::to_string(k), "text"));
  }
  body += frame23("TIT2", text(0, "Last"));
  const std::string file = tag(3, 0x80, unsync(body));
  struct Reads {
    const std::string* file;
    size_t numBytes = 0;
  } reads{&file};
  auto readAt = [](void* context, uint32_t pos, uint8_t* buf,
                   size_t n) -> size_t {
    auto* r = static_cast<Reads*>(context);
    if (pos >= r->file->size()) return 0;
    n = std::min(n, r->file->size() - pos);
    std::memcpy(buf, r->file->data() + pos, n);
    r->numBytes += n;
    return n;
  };
  Mp3Info info;
  ASSERT_TRUE(readId3v2(
      TagBytes{readAt, &reads, static_cast<uint32_t>(file.size())}, &info));
  EXPECT_EQ(std::string(info.mp3Title, 4), "Last");
  EXPECT_LE(reads.numBytes, file.size());
}

// A comment's description may be of any length; the text after it is what
// a player shows, in every encoding, and the comment without a description
// still wins over one with a long description.
TEST(ReadId3v2, CommentTextAfterALongDescription) {
  const std::string utf16Text = "\xFF\xFEH\0i\0"s;  // BOM, "Hi"
  const std::string utf16Desc = "\xFF\xFE"s + [] {
    std::string d;
    for (int i = 0; i < 1500; ++i) d += "d\0"s;
    return d;
  }() + "\0\0"s;
  const struct {
    const char* what;
    std::string body;
    const char* comment;
  } kCases[] = {
      {"Latin-1, 2,000-byte description",
       comm(std::string(2000, 'D'), "The text"), "The text"},
      {"UTF-8, 5,000-byte description",
       "\x03"
       "eng"s +
           std::string(5000, 'D') + '\0' + "Caf\xC3\xA9",
       "Caf\xE9"},
      {"UTF-16, 1,500 characters of description",
       "\x01"
       "eng"s +
           utf16Desc + utf16Text,
       "Hi"},
      {"no terminator: no text", "\0eng"s + std::string(3000, 'D'), ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Block b = read(tag(3, 0, frame23("COMM", c.body)));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.comment(), c.comment);
    // In a 2.4 frame unsynchronised by itself, too.
    Block v24 = read(tag(4, 0, frame24("COMM", unsync(c.body), 0x0002)));
    ASSERT_TRUE(v24.ok);
    EXPECT_EQ(v24.comment(), c.comment);
  }
  Block both =
      read(tag(3, 0,
               frame23("COMM", comm("", "plain")) +
                   frame23("COMM", comm(std::string(2000, 'D'), "x"))));
  EXPECT_EQ(both.comment(), "plain");
}

// The file is read only where the tag's frames are: a picture is stepped
// over, and nothing after the tag is asked for.
TEST(ReadId3v2, ReadsOnlyTheFramesItNeeds) {
  const std::string picture(100000, '\xAB');
  const std::string file =
      tag(3, 0, frame23("APIC", picture) + frame23("TIT2", text(0, "T"))) +
      std::string(5000, '\xCD');
  struct Reads {
    const std::string* file;
    size_t numBytes = 0;
    uint32_t furthest = 0;
  } reads{&file};
  auto readAt = [](void* context, uint32_t pos, uint8_t* buf,
                   size_t n) -> size_t {
    auto* r = static_cast<Reads*>(context);
    if (pos >= r->file->size()) return 0;
    n = std::min(n, r->file->size() - pos);
    std::memcpy(buf, r->file->data() + pos, n);
    r->numBytes += n;
    r->furthest = std::max<uint32_t>(r->furthest, pos + n);
    return n;
  };
  Mp3Info info;
  ASSERT_TRUE(readId3v2(
      TagBytes{readAt, &reads, static_cast<uint32_t>(file.size())}, &info));
  EXPECT_EQ(std::string(info.mp3Title, 1), "T");
  EXPECT_LT(reads.numBytes, 200u);
  EXPECT_LE(reads.furthest, file.size() - 5000 - 4);
}

}  // namespace
