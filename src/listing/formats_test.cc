/*
 * Checks the text that each listing format writes, byte for byte where the whole entry matters and
 * by substring where only some fields do. The TSV, JSON and entry tests start from one fully
 * filled song and alter copies of it, so a difference in the output comes from the changed fields.
 * The playlist tests then cover the choice between a plain path and a file URL, and how a URL is
 * spelled.
 */
#include "listing/formats.h"

#include <gtest/gtest.h>

#include <string>

#include "mpeg/rates.h"

namespace {

// The quotes in the title and the backslashes in the artist and directory make JSON escape them,
// while TSV must pass them through unchanged. The flag vbr is not set here, and the expected lines
// rely on its default being false.
SongFields oneSong() {
  SongFields s;
  s.number = 12;
  s.directory = "C:\\MUSIC\\ROCK";
  s.knownDirectory = true;
  s.file = "SONG.MP3";
  s.path = "/music/rock/Song One.mp3";
  s.size = 4000000;
  s.time = "2001-07-04T13:05:04";
  s.title = "Say \"Hi\"";
  s.artist = "A\\B";
  s.album = "Caf\xC3\xA9";
  s.year = "1976";
  s.comment = "No comment";
  s.track = 7;
  s.genre = 17;
  s.version = "1.0";
  s.layer = "III";
  s.bitRate = 128;
  // Shown as 44.1: 44100 / 1000 gives 44, the remainder 100 is written as ".100", and the trailing
  // zeros are dropped.
  s.sampleRate = 44100;
  s.crc = true;
  s.padding = 0;
  s.seconds = 250;
  return s;
}

TEST(Tsv, HeaderAndOneLinePerSong) {
  EXPECT_EQ(listingStart(ListFormat::kTsv),
            "number\tdirectory\tfile\tpath\tsize\ttime\ttitle\tartist\talbum\t"
            "year\t"
            "comment\ttrack\tgenre\tversion\tlayer\tbitrate\tsamplerate\tcrc\t"
            "padding\tseconds\tvbr\n");
  EXPECT_EQ(tsvLine(oneSong()),
            "12\tC:\\MUSIC\\ROCK\tSONG.MP3\t/music/rock/Song One.mp3\t"
            "4000000\t2001-07-04T13:05:04\t"
            "Say \"Hi\"\tA\\B\tCaf\xC3\xA9\t1976\tNo comment\t7\t17\t1.0\tIII\t"
            "128\t44.1\tyes\t0\t250\tno\n");
  SongFields odd = oneSong();
  odd.time = "";
  // A negative number means the song has none: an empty field in TSV, null in JSON.
  odd.track = odd.genre = -1;
  odd.bitRate = kFreeRate;
  odd.sampleRate = 0;
  odd.crc = false;
  const std::string line = tsvLine(odd);
  // Empty fields keep their tabs, so later columns do not shift: three tabs in a row enclose the
  // missing track and genre, and two after "Free" the missing sampling rate.
  EXPECT_NE(line.find("\tNo comment\t\t\t1.0\tIII\tFree\t\tno\t0\t250\tno\n"),
            std::string::npos)
      << line;
  odd.bitRate = kBadRate;
  EXPECT_NE(tsvLine(odd).find("\tBad\t"), std::string::npos);
  // A varying rate: its average, and the flag.
  SongFields vbr = oneSong();
  vbr.bitRate = 190;
  vbr.vbr = true;
  EXPECT_NE(tsvLine(vbr).find("\tIII\t190\t44.1\tyes\t0\t250\tyes\n"),
            std::string::npos)
      << tsvLine(vbr);
  EXPECT_NE(jsonObject(vbr).find("\"bitrate\": 190, "), std::string::npos);
  EXPECT_NE(jsonObject(vbr).find(", \"vbr\": true}"), std::string::npos);

  // Sampling rates in kHz as the detail screen writes them.
  const std::pair<int, const char*> rates[] = {{48000, "\t48\t"},
                                               {22050, "\t22.05\t"},
                                               {11025, "\t11.025\t"},
                                               {8000, "\t8\t"}};
  // The bit rate is still kBadRate here, so "Bad" anchors each match to the column after it. For
  // 11025 the remainder 25 is padded to ".025"; without the padding it would read 11.25.
  for (const auto& [hz, text] : rates) {
    odd.sampleRate = hz;
    EXPECT_NE(tsvLine(odd).find(std::string("Bad") + text), std::string::npos)
        << hz;
  }
}

TEST(Json, StringsEscapedAndValuesTyped) {
  EXPECT_EQ(jsonString("plain"), "\"plain\"");
  EXPECT_EQ(jsonString("q\"b\\s/"), "\"q\\\"b\\\\s/\"");
  // The explicit length of 4 keeps the NUL in the string, which a plain literal would end at.
  EXPECT_EQ(jsonString(std::string("\x01\x1f\x7f\0", 4)),
            "\"\\u0001\\u001f\\u007f\\u0000\"");
  EXPECT_EQ(jsonString("\xE2\x82\xAC"), "\"\xE2\x82\xAC\"");

  EXPECT_EQ(jsonObject(oneSong()),
            "\n{\"number\": 12, \"directory\": \"C:\\\\MUSIC\\\\ROCK\", "
            "\"file\": \"SONG.MP3\", \"path\": \"/music/rock/Song One.mp3\", "
            "\"size\": 4000000, "
            "\"time\": \"2001-07-04T13:05:04\", \"title\": \"Say \\\"Hi\\\"\", "
            "\"artist\": \"A\\\\B\", \"album\": \"Caf\xC3\xA9\", "
            "\"year\": \"1976\", \"comment\": \"No comment\", \"track\": 7, "
            "\"genre\": 17, \"version\": \"1.0\", \"layer\": \"III\", "
            "\"bitrate\": 128, \"samplerate\": 44.1, \"crc\": true, "
            "\"padding\": 0, \"seconds\": 250, \"vbr\": false}");
  SongFields odd = oneSong();
  // The directory text stays filled in, so the null must come from this flag alone.
  odd.knownDirectory = false;
  odd.time = "";
  odd.track = odd.genre = -1;
  // The two special rates are words, so they must be quoted, unlike the bare number of a normal
  // bit rate.
  odd.bitRate = kBadRate;
  odd.sampleRate = 0;
  // A song without these texts has them null, never a stand-in.
  odd.path = odd.title = odd.artist = odd.album = odd.year = odd.comment = "";
  const std::string object = jsonObject(odd);
  for (const char* part :
       {"\"directory\": null", "\"path\": null", "\"time\": null",
        "\"title\": null", "\"artist\": null", "\"album\": null",
        "\"year\": null", "\"comment\": null", "\"track\": null",
        "\"genre\": null", "\"bitrate\": \"Bad\"", "\"samplerate\": null"}) {
    EXPECT_NE(object.find(part), std::string::npos) << part;
  }
  // A listing with no songs must still be a valid, empty array.
  EXPECT_EQ(listingStart(ListFormat::kJson) + listingEnd(ListFormat::kJson),
            "[\n]\n");
}

TEST(M3u, ExtinfAndTheLocation) {
  EXPECT_EQ(listingStart(ListFormat::kM3u), "#EXTM3U\n");
  EXPECT_EQ(m3uEntry(oneSong(), "/music/rock/Song One.mp3"),
            "#EXTINF:250,A\\B - Say \"Hi\"\n/music/rock/Song One.mp3\n");
  // Only the texts a song has: no " - " beside a missing one.
  SongFields part = oneSong();
  part.artist = "";
  EXPECT_EQ(m3uEntry(part, "x.mp3"), "#EXTINF:250,Say \"Hi\"\nx.mp3\n");
  part.artist = "A";
  part.title = "";
  EXPECT_EQ(m3uEntry(part, "x.mp3"), "#EXTINF:250,A\nx.mp3\n");
  // Spaces, '#' and UTF-8 text alone do not call for a URL.
  EXPECT_EQ(m3uLocation("/music/Caf\xC3\xA9 #1.mp3"),
            "/music/Caf\xC3\xA9 #1.mp3");
  // A line break in a host name would end the entry: a URL has none.
  EXPECT_EQ(m3uLocation("/m/two\nlines %.mp3"),
            "file:///m/two%0Alines%20%25.mp3");
}

// No byte of a name that a terminal acts on reaches the playlist raw; UTF-8
// text, whose continuation bytes may lie in 0x80-0x9F, stays as it is.
TEST(M3u, EveryControlByteMakesAUrl) {
  // Some literals are split because a hex escape takes in every hex digit after it, as "\x9B"
  // would the 2. The last two cases differ by their stray bytes: 0xD0 alone lies above 0x9F and is
  // passed over, but after 0xE2 is skipped, the leftover 0x82 counts as a raw C1 byte and forces
  // the URL.
  const struct {
    const char* path;
    const char* location;
  } kCases[] = {
      {"/m/\x1B[31mred.mp3", "file:///m/%1B%5B31mred.mp3"},
      {"/m/\x1B]0;title\x07.mp3", "file:///m/%1B%5D0%3Btitle%07.mp3"},
      {"/m/tab\there.mp3", "file:///m/tab%09here.mp3"},
      {"/m/del\x7F.mp3", "file:///m/del%7F.mp3"},
      {"/m/csi\x9B"
       "2J.mp3",
       "file:///m/csi%9B2J.mp3"},
      {"/m/osc\xC2\x9D"
       "0;x.mp3",
       "file:///m/osc%C2%9D0%3Bx.mp3"},
      {"/m/nel\xC2\x85.mp3", "file:///m/nel%C2%85.mp3"},
      {"/m/\xE9t\xE9.mp3", "/m/\xE9t\xE9.mp3"},                // Latin-1
      {"/m/\xD0\x9F\xD0\xB5.mp3", "/m/\xD0\x9F\xD0\xB5.mp3"},  // Cyrillic
      {"/m/\xC2\xA0nbsp.mp3", "/m/\xC2\xA0nbsp.mp3"},
      {"/m/\xE2\x82\xAC.mp3", "/m/\xE2\x82\xAC.mp3"},  // euro sign
      {"/m/cut\xD0", "/m/cut\xD0"},
      {"/m/cut\xE2\x82", "file:///m/cut%E2%82"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(m3uLocation(c.path), c.location);
  }
}

// The URL that names a Windows path in an m3u whose code page cannot hold
// it: a drive path or a UNC path, with forward slashes.
TEST(M3u, UrlsOfWindowsPaths) {
  // The drive's colon stays bare because the drive is added before the encoding loop, which would
  // turn it into %3A.
  EXPECT_EQ(m3uUrl("C:\\Music\\\xCE\xA9mega.mp3"),
            "file:///C:/Music/%CE%A9mega.mp3");
  EXPECT_EQ(m3uUrl("\\\\nas\\share\\a b.mp3"), "file://nas/share/a%20b.mp3");
  EXPECT_EQ(m3uUrl("/m/a b.mp3"), "file:///m/a%20b.mp3");
}

}  // namespace
