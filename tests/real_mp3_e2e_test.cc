// The build run over real MP3 files made by Debian's encoders and taggers:
// each record's frame header must be the one that ffprobe finds first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "e2e.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/catalogue_dump.h"
#include "support/command.h"
#include "support/files.h"

namespace {

// What ffprobe reports of a file's first audio frame and stream.
struct Oracle {
  long pos = -1;  // byte position of the first audio frame it decodes
  std::string codec;
  int sampleRate = 0;
  int bitRate = 0;  // bits per second
};

Oracle askFfprobe(const std::string& path) {
  Oracle o;
  // One line for the first packet ("pos"), one for the stream.
  std::string out = commandOutput(
      "ffprobe -v error -select_streams a:0 -read_intervals %+#1 "
      "-show_entries packet=pos:stream=codec_name,sample_rate,bit_rate "
      "-of csv=p=0 '" +
      path + "'");
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    size_t c1 = line.find(',');
    if (c1 == std::string::npos || std::isdigit(line[0])) {
      if (o.pos < 0) o.pos = std::strtol(line.c_str(), nullptr, 10);
      continue;
    }
    size_t c2 = line.find(',', c1 + 1);
    o.codec = line.substr(0, c1);
    o.sampleRate = std::atoi(line.c_str() + c1 + 1);
    o.bitRate = std::atoi(line.c_str() + c2 + 1);
  }
  return o;
}

// mp3info's MPEG version ("1.000000", "2.000000", "2.500000") of every
// file in dir that it can read (it takes Layer III only).
std::map<std::string, std::string> askMp3info(const std::string& dir) {
  std::map<std::string, std::string> versions;
  std::istringstream lines(
      commandOutput("cd '" + dir + "' && mp3info -p '%f|%v\\n' *.MP3"));
  std::string line;
  while (std::getline(lines, line)) {
    size_t bar = line.find('|');
    if (bar != std::string::npos && bar + 1 < line.size()) {
      versions[line.substr(0, bar)] = line.substr(bar + 1);
    }
  }
  return versions;
}

// The header fields, from the byte after the sync and the one after it:
//   byteOne  111V VLLP   V version (3: 1, 2: 2, 0: 2.5), L layer (3: I ...)
//   byteTwo  BBBB SSPx   B bit-rate index, S sampling-rate index
const char* versionOf(uint8_t byteOne) {
  switch ((byteOne >> 3) & 3) {
    case 0:
      return "2.500000";
    case 2:
      return "2.000000";
    case 3:
      return "1.000000";
  }
  return "";
}
int sampleRateOf(uint8_t byteOne, uint8_t byteTwo) {
  static const int kRates[4][3] = {{11025, 12000, 8000},
                                   {0, 0, 0},
                                   {22050, 24000, 16000},
                                   {44100, 48000, 32000}};
  int index = (byteTwo >> 2) & 3;
  return index == 3 ? 0 : kRates[(byteOne >> 3) & 3][index];
}
const char* codecOf(uint8_t byteOne) {
  switch ((byteOne >> 1) & 3) {
    case 1:
      return "mp3";
    case 2:
      return "mp2";
    case 3:
      return "mp1";
  }
  return "";
}
int kbitRateOf(uint8_t byteOne, uint8_t byteTwo) {
  static const int kV1L2[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                128, 160, 192, 224, 256, 320, 384, 0};
  static const int kV1L3[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 0};
  static const int kV2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                              64, 80, 96, 112, 128, 144, 160, 0};
  int index = byteTwo >> 4;
  if (((byteOne >> 3) & 3) != 3) return kV2[index];
  return ((byteOne >> 1) & 3) == 2 ? kV1L2[index] : kV1L3[index];
}

// The value of "TAG:key=" in ffprobe's output, "" when there is none.
std::string tagValue(const std::string& out, const std::string& key) {
  const std::string label = "TAG:" + key + "=";
  size_t at = out.find(label);
  if (at == std::string::npos) return "";
  at += label.size();
  return out.substr(at, out.find('\n', at) - at);
}

// A 30-byte text field of a tag block, up to its first zero.
std::string textField(const std::string& block, size_t at) {
  const std::string field = block.substr(at, 30);
  return field.substr(0, field.find('\0'));
}

TEST(RealMp3Files, RecordsHoldTheFirstFrameAndTheTagText) {
  for (const char* tool : {"ffprobe", "mp3info"}) {
    if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  ScopedTempDir home;
  const std::string music = home.file("music");
  mkdir(music.c_str(), 0755);
  mkdir((music + "/EMPTY").c_str(), 0755);  // so that a mode is asked for
  int made =
      std::system(("sh '" QUAVRIX_SOURCE_DIR "/tests/fixtures/make_mp3s.sh' '" +
                   music + "'")
                      .c_str());
  if (WIFEXITED(made) && WEXITSTATUS(made) == 77) {
    GTEST_SKIP() << "an encoder or tagger is not installed";
  }
  ASSERT_EQ(made, 0);

  const RunResult r = runQuavrix(home.path(), "1\nmusic\ny\n2\n2\n5\n");
  ASSERT_FALSE(r.signaled);
  ASSERT_EQ(r.status, 0);
  const CatalogueDump cat = readCatalogue(home.file("temp.qvx"));
  int numFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(music)) {
    numFiles += entry.path().extension() == ".MP3";
  }
  ASSERT_GE(numFiles, 18);
  ASSERT_EQ(cat.records.size(), static_cast<size_t>(numFiles));

  const std::map<std::string, std::string> versions = askMp3info(music);
  EXPECT_GE(versions.size(), 14u);
  for (const MusicRecord& rec : cat.records) {
    const std::string name(rec.fileName);
    SCOPED_TRACE(name);
    if (versions.count(name)) {
      EXPECT_EQ(versionOf(rec.myFrame.byteOne), versions.at(name));
    }
    ASSERT_TRUE(fileExists(music + "/" + name));
    const std::string raw = readFile(music + "/" + name);
    const auto* file = reinterpret_cast<const uint8_t*>(raw.data());
    EXPECT_EQ(rec.subDir, 0);
    EXPECT_EQ(rec.sizeMB, static_cast<int32_t>(raw.size()));
    const std::string last = raw.substr(raw.size() - 128);
    const std::string block(reinterpret_cast<const char*>(&rec.id3Data), 128);
    if (last.compare(0, 3, "TAG") == 0) {
      EXPECT_EQ(block, last);  // an ID3v1 tag is kept exactly
    } else {
      // Else the ID3v2 tag's texts as ffprobe reads them (all ASCII here),
      // or the file's name for a title.
      const std::string tags = commandOutput(
          "ffprobe -v error -show_entries format_tags=title,artist -of "
          "default=noprint_wrappers=1 '" +
          music + "/" + name + "'");
      const std::string title = tagValue(tags, "title");
      EXPECT_EQ(block.substr(0, 3), "TAG");
      EXPECT_EQ(textField(block, 3),
                title.empty() ? name.substr(0, name.find('.')) : title);
      EXPECT_EQ(textField(block, 33), tagValue(tags, "artist"));
      EXPECT_EQ(textField(block, 63), "");
      EXPECT_EQ(static_cast<uint8_t>(block[127]), 255);
    }
    // Every fixture begins with its ID3v2 tags or its first frame, so the
    // search, starting after the tags, takes one step.
    EXPECT_EQ(rec.myFrame.offset, 1u);

    const Oracle o = askFfprobe(music + "/" + name);
    ASSERT_GE(o.pos, 0);
    ASSERT_LT(o.pos + 3, static_cast<long>(raw.size()));
    ASSERT_EQ(file[o.pos], 0xFF);
    const uint8_t* first = file + o.pos + 1;
    // ffprobe passes over an encoder's Info/Xing frame, which the search
    // takes as the first frame: its version, layer and sampling rate are
    // those of the audio, its bit rate may not be.
    const bool infoFrame = raw.find("Xing") < static_cast<size_t>(o.pos) ||
                           raw.find("Info") < static_cast<size_t>(o.pos);
    if (infoFrame) {
      EXPECT_EQ(rec.myFrame.byteOne, first[0]);
      EXPECT_EQ(rec.myFrame.byteTwo & 0x0C, first[1] & 0x0C);
    } else {
      EXPECT_EQ(rec.myFrame.byteOne, first[0]);
      EXPECT_EQ(rec.myFrame.byteTwo, first[1]);
      EXPECT_EQ(rec.myFrame.byteThree, first[2]);
      EXPECT_EQ(kbitRateOf(rec.myFrame.byteOne, rec.myFrame.byteTwo) * 1000,
                o.bitRate);
    }
    EXPECT_EQ(codecOf(rec.myFrame.byteOne), o.codec);
    EXPECT_EQ(sampleRateOf(rec.myFrame.byteOne, rec.myFrame.byteTwo),
              o.sampleRate);
  }
  // The ID3v1 tags that the encoder wrote are the blocks' text.
  for (const MusicRecord& rec : cat.records) {
    const std::string name(rec.fileName);
    if (name != "F44.MP3" && name != "F22.MP3") continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(std::string(rec.id3Data.tagID, 3), "TAG");
    EXPECT_EQ(
        std::string(rec.id3Data.mp3Title, strnlen(rec.id3Data.mp3Title, 30)),
        name == "F44.MP3" ? "Song44" : "Song22");
  }
}

}  // namespace

namespace {

// The tag block as the record holds it: texts to their first zero.
struct Block {
  std::string title, artist, album, year, comment;
  int track = -1;  // -1: no ID3v1.1 track number
  int genre = -1;
};

Block blockOf(const MusicRecord& rec) {
  const std::string b(reinterpret_cast<const char*>(&rec.id3Data), 128);
  Block out;
  out.title = textField(b, 3);
  out.artist = textField(b, 33);
  out.album = textField(b, 63);
  out.year = b.substr(93, 4).substr(0, b.substr(93, 4).find('\0'));
  out.comment = textField(b, 97);
  if (b[125] == '\0' && b[126] != '\0')
    out.track = static_cast<uint8_t>(b[126]);
  out.genre = static_cast<uint8_t>(b[127]);
  return out;
}

}  // namespace

// Files tagged with ID3v2 only, the ways Debian's taggers write it (eyeD3's
// 2.4 in UTF-8 and 2.3 in UTF-16, id3v2's 2.3 in Latin-1, lame's own): the
// block holds their texts in the catalogue's one-byte set, and ffprobe reads
// the same texts from the files.
TEST(RealMp3Files, Id3v2TextsBecomeTheTagBlock) {
  for (const char* tool : {"lame", "ffmpeg", "ffprobe", "eyeD3", "id3v2"}) {
    if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  ScopedTempDir home;
  const std::string music = home.file("music");
  mkdir(music.c_str(), 0755);
  mkdir((music + "/EMPTY").c_str(), 0755);
  const std::string wav = home.file("tone.wav");
  ASSERT_EQ(commandOutput("ffmpeg -nostdin -v error -y -f lavfi -i "
                          "sine=frequency=440:duration=1 '" +
                          wav + "' && echo ok"),
            "ok\n");
  // The texts in UTF-8 on the command lines, and as the block must hold them
  // (ISO-8859-1, Windows-1252 for the euro sign).
  auto eyeTexts = [](const std::string& date) {
    return "-t 'Caf\xC3\xA9 No\xC3\xABl' -a 'Mot\xC3\xB6rhead' "
           "-A '\xE2\x82\xAC"
           "uro \xC3\x9C"
           "ber' -c 'Nice one' -n 7 -G Rock " +
           date;
  };
  const Block eyeBlock = {"Caf\xE9 No\xEBl",
                          "Mot\xF6rhead",
                          "\x80uro \xDC"
                          "ber",
                          "1999",
                          "Nice one",
                          7,
                          17};
  struct Case {
    const char* name;
    std::string tagger;  // %f: the file
    Block want;
    std::string ffTitle;  // what ffprobe reads as the title, in UTF-8
  } cases[] = {
      // The release year, as eyeD3 writes it in 2.4, stands in for the
      // recording year.
      {"EYE24.MP3",
       "eyeD3 --quiet --to-v2.4 --encoding utf8 " + eyeTexts("-Y 1999"),
       eyeBlock, "Caf\xC3\xA9 No\xC3\xABl"},
      {"EYE23.MP3",
       "eyeD3 --quiet --to-v2.3 --encoding utf16 " +
           eyeTexts("--recording-date 1999"),
       eyeBlock, "Caf\xC3\xA9 No\xC3\xABl"},
      // A title of 40 characters, one without a one-byte form.
      {"EYELONG.MP3",
       "eyeD3 --quiet --encoding utf8 -t 'Twenty characters \xE6\x97\xA5 and "
       "twenty more' -G 'Hip Hop'",
       {"Twenty characters ? and twenty", "", "", "", "", -1, 7},
       "Twenty characters \xE6\x97\xA5 and twenty more"},
      // id3v2 stores the bytes it is given: Latin-1 here.
      {"ID3V2T.MP3",
       "id3v2 -2 -t 'Caf\xE9' -a 'Band' -A 'Album' -y 2001 -c 'Hi' -T 3/9 "
       "-g 52",
       {"Caf\xE9", "Band", "Album", "2001", "Hi", 3, 52},
       "Caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = music + "/" + c.name;
    ASSERT_EQ(commandOutput("lame --quiet -t -b 64 '" + wav + "' '" + file +
                            "' && echo ok"),
              "ok\n");
    std::string tagger = c.tagger;
    ASSERT_EQ(commandOutput(tagger + " '" + file + "' >/dev/null && echo ok"),
              "ok\n");
    const std::string tags = commandOutput(
        "ffprobe -v error -show_entries format_tags=title -of "
        "default=noprint_wrappers=1 '" +
        file + "'");
    ASSERT_EQ(tagValue(tags, "title"), c.ffTitle);
  }
  // lame's own tag, 2.3 without an ID3v1 tag.
  ASSERT_EQ(commandOutput("lame --quiet -t -b 64 --id3v2-only --tt 'Lame Song' "
                          "--ta 'Lame Band' --tl 'Lame Album' --ty 2005 "
                          "--tc 'From lame' --tn 12 --tg Jazz '" +
                          wav + "' '" + music + "/LAMEV2.MP3' && echo ok"),
            "ok\n");

  // No tag at all: the Linux name (UTF-8) without its extension is the
  // title, though the catalogue knows the file by its 8.3 alias.
  for (const char* name :
       {"The Owls - Night Song.mp3", "Caf\xC3\xA9 Noir.mp3"}) {
    ASSERT_EQ(commandOutput("lame --quiet -t -b 64 '" + wav + "' '" + music +
                            "/" + name + "' && echo ok"),
              "ok\n");
  }

  const RunResult r = runQuavrix(home.path(), "1\nmusic\ny\n2\n2\n5\n");
  ASSERT_FALSE(r.signaled);
  ASSERT_EQ(r.status, 0);
  const CatalogueDump cat = readCatalogue(home.file("temp.qvx"));
  ASSERT_EQ(cat.records.size(), 7u);
  for (const MusicRecord& rec : cat.records) {
    const std::string name(rec.fileName);
    SCOPED_TRACE(name);
    Block want = {
        "Lame Song", "Lame Band", "Lame Album", "2005", "From lame", 12, 8};
    for (const Case& c : cases) {
      if (name == c.name) want = c.want;
    }
    if (name.compare(0, 6, "THEOWL") == 0) {
      want = {"The Owls - Night Song", "", "", "", "", -1, 255};
    }
    if (name.compare(0, 4, "CAF_") == 0) {
      want = {"Caf\xE9 Noir", "", "", "", "", -1, 255};
    }
    const Block got = blockOf(rec);
    EXPECT_EQ(std::string(rec.id3Data.tagID, 3), "TAG");
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.artist, want.artist);
    EXPECT_EQ(got.album, want.album);
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.comment, want.comment);
    EXPECT_EQ(got.track, want.track);
    EXPECT_EQ(got.genre, want.genre);
  }
}
