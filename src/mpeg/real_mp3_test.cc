// The decoders against real encoders and probes: MP3 and MP2 files made by
// lame and ffmpeg at several rates, their first frame header decoded here
// and compared with what ffprobe and mp3info report for the same file; and
// the playing time of CBR, VBR and tagged files against ffprobe's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mpeg/header_fields.h"
#include "mpeg/play_time.h"
#include "mpeg/rates.h"
#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/command.h"
#include "support/files.h"

namespace {

// Runs a shell command and returns its standard output, trailing line ends
// cut; "<failed>" when it could not run or ended with an error.
std::string run(const std::string& command) {
  bool succeeded = false;
  std::string out = commandOutput(command, &succeeded);
  if (!succeeded) return "<failed>";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
    out.pop_back();
  }
  return out;
}

// The three bytes after the first frame sync (0xFF then 0xE0 or more),
// after an ID3v2 tag when the file starts with one.
bool firstFrameHeader(const std::string& path, uint8_t header[3]) {
  const std::string bytes = readFile(path);
  const std::vector<uint8_t> b(bytes.begin(), bytes.end());
  size_t p = 0;
  if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
    // The tag's size is four bytes of seven bits each.
    p = 10 +
        (size_t{b[6]} << 21 | size_t{b[7]} << 14 | size_t{b[8]} << 7 | b[9]);
  }
  for (; p + 3 < b.size(); ++p) {
    if (b[p] == 0xFF && b[p + 1] >= 0xE0) {
      header[0] = b[p + 1];
      header[1] = b[p + 2];
      header[2] = b[p + 3];
      return true;
    }
  }
  return false;
}

// What the decoders show for one header: the text after the last tab of
// each line, and the bit rate they return.
struct Shown {
  std::string version, layer, protection, bitRate, sampling;
  int kbit = -1;
};

std::string lineValue(const std::string& out, const std::string& label) {
  size_t at = out.find(label);
  if (at == std::string::npos) return "<none>";
  size_t start = at + label.size();
  return out.substr(start, out.find('\n', start) - start);
}

Shown decode(const uint8_t header[3]) {
  FakeConsole fake;
  ScopedConsole guard(&fake);
  Shown s;
  int version = printVersion(header[0]);
  int layer = printLayer(header[0]);
  printProtect(header[0]);
  s.kbit = printBitRate(header[1], version, layer);
  printSampRate(header[1], version);
  const std::string& out = fake.output();
  s.version = lineValue(out, "\t\tMPEG version:\t");
  s.layer = lineValue(out, "\t\tMPEG layer:\t");
  s.protection = lineValue(out, "\t\tProtection bit:\t");
  s.bitRate = lineValue(out, "\t\tBit rate:\t");
  s.sampling = lineValue(out, "\t\tSampling rate:\t");
  return s;
}

// "44.1 kHz" as 44100.
long hertz(const std::string& sampling) {
  return std::lround(std::stod(sampling) * 1000);
}

}  // namespace

TEST(RealMp3, DecodersAgreeWithFfprobeAndMp3info) {
  for (const char* tool : {"lame", "ffmpeg", "ffprobe", "mp3info"}) {
    ASSERT_NE(run(std::string("command -v ") + tool), "<failed>")
        << tool << " is missing: run make deps-test";
  }
  struct Case {
    int inputRate;        // of the sine wave given to the encoder
    const char* encoder;  // %s: the input, %o: the output
  } cases[] = {
      {44100, "lame --quiet -b 128 --cbr %s %o"},
      {44100, "lame --quiet -p -b 192 --cbr %s %o"},  // with CRC
      {48000, "lame --quiet -b 320 --cbr %s %o"},
      {32000, "lame --quiet -b 96 --cbr %s %o"},
      {22050, "lame --quiet -b 64 --cbr %s %o"},
      {24000, "lame --quiet -b 160 --cbr %s %o"},
      {16000, "lame --quiet -b 24 --cbr %s %o"},
      {11025, "lame --quiet -b 32 --cbr %s %o"},
      {12000, "lame --quiet -b 64 --cbr %s %o"},
      {8000, "lame --quiet -b 16 --cbr %s %o"},
      {48000, "ffmpeg -v error -y -i %s -c:a mp2 -b:a 192k -f mp2 %o"},
      {24000, "ffmpeg -v error -y -i %s -c:a mp2 -b:a 64k -f mp2 %o"},
      {32000, "ffmpeg -v error -y -i %s -c:a mp2 -b:a 384k -f mp2 %o"},
  };
  ScopedTempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    std::string wav = dir.file("in" + std::to_string(c.inputRate) + ".wav");
    std::string out = dir.file("song" + std::to_string(n++) + ".mp3");
    std::string command = c.encoder;
    command.replace(command.find("%s"), 2, wav);
    command.replace(command.find("%o"), 2, out);
    SCOPED_TRACE(command);
    ASSERT_NE(run("ffmpeg -v error -y -f lavfi -i sine=frequency=440:"
                  "duration=1:sample_rate=" +
                  std::to_string(c.inputRate) + " " + wav),
              "<failed>");
    ASSERT_NE(run(command), "<failed>");

    uint8_t header[3];
    ASSERT_TRUE(firstFrameHeader(out, header));
    Shown shown = decode(header);

    // ffprobe: codec (the layer), sampling rate and bit rate.
    std::string probe =
        run("ffprobe -v error -select_streams a:0 -show_entries "
            "stream=codec_name,sample_rate,bit_rate -of "
            "default=noprint_wrappers=1 " +
            out);
    SCOPED_TRACE(probe);
    std::string codec = lineValue(probe + "\n", "codec_name=");
    EXPECT_EQ(shown.layer, codec == "mp3"   ? "III"
                           : codec == "mp2" ? "II"
                                            : "I");
    EXPECT_EQ(hertz(shown.sampling),
              std::stol(lineValue(probe + "\n", "sample_rate=")));
    EXPECT_EQ(shown.kbit * 1000,
              std::stol(lineValue(probe + "\n", "bit_rate=")));
    EXPECT_EQ(shown.bitRate, std::to_string(shown.kbit) + " kBit");

    // mp3info reads only Layer III: the version and the CRC flag.
    if (codec == "mp3") {
      std::string info = run("mp3info -p '%v|%E' " + out);
      SCOPED_TRACE(info);
      std::string version = info.substr(0, info.find('|'));
      EXPECT_EQ(shown.version, version == "1.000000"   ? "1.0"
                               : version == "2.000000" ? "2.0"
                               : version == "2.500000" ? "2.5"
                                                       : "?");
      std::string crc = info.substr(info.find('|') + 1);
      EXPECT_EQ(shown.protection, crc == "Yes" ? "Set" : "Not set");
    }
  }
}

namespace {

// ffprobe's duration of a file in seconds, -1 when it gives none.
double ffprobeSeconds(const std::string& path) {
  std::string out =
      run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
          path + "'");
  return out.empty() || out == "<failed>" ? -1 : std::stod(out);
}

}  // namespace

TEST(RealMp3, PlayingTimeAgreesWithFfprobe) {
  for (const char* tool : {"lame", "twolame", "ffmpeg", "ffprobe", "eyeD3"}) {
    if (run(std::string("command -v ") + tool) == "<failed>") {
      GTEST_SKIP() << tool << " is missing: run make deps-test";
    }
  }
  ScopedTempDir dir;
  // A picture of seeded noise, which does not compress: about 200 KB of tag.
  const std::string cover = dir.file("cover.png");
  ASSERT_NE(run("ffmpeg -v error -f lavfi -i anoisesrc=seed=7:d=3:r=48000 -f "
                "s16le -ac 1 - 2>/dev/null | ffmpeg -v error -y -f rawvideo "
                "-pix_fmt rgb24 -s 256x256 -i - -frames:v 1 " +
                cover),
            "<failed>");
  ASSERT_GT(std::ifstream(cover, std::ios::ate | std::ios::binary).tellg(),
            150000);
  struct Case {
    int rate, channels, seconds;
    const char* encoder;  // %s: the input, %o: the output
    bool picture;         // eyeD3 adds the cover afterwards
  } cases[] = {
      {44100, 2, 5, "lame --quiet -b 128 %s %o", false},     // CBR, Info frame
      {44100, 2, 5, "lame --quiet -t -b 128 %s %o", false},  // no Info frame
      {44100, 2, 4, "lame --quiet -t -b 128 %s %o", true},
      {44100, 2, 5, "lame --quiet -V0 %s %o", false},
      {44100, 2, 6, "lame --quiet -V2 %s %o", true},
      {44100, 1, 5, "lame --quiet -V5 %s %o", false},
      {44100, 2, 5, "lame --quiet --abr 96 %s %o", false},
      {44100, 2, 4, "lame --quiet -t -b 96 --tt Title --id3v1-only %s %o",
       false},
      {22050, 1, 5, "lame --quiet -V5 %s %o", false},  // MPEG 2
      {24000, 2, 4, "lame --quiet -t -b 64 %s %o", true},
      {11025, 1, 6, "lame --quiet -V2 %s %o", false},  // MPEG 2.5
      {8000, 1, 4, "lame --quiet -t -b 16 %s %o", false},
      {48000, 2, 4, "twolame --quiet -b 192 %s %o", false},  // Layer II
      {44100, 1, 4, "twolame --quiet -b 96 %s %o", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string wav = dir.file("in.wav");
    std::string name = "S" + std::to_string(n++) + ".MP3";
    std::string out = dir.file(name);
    std::string command = c.encoder;
    command.replace(command.find("%s"), 2, wav);
    command.replace(command.find("%o"), 2, out);
    SCOPED_TRACE(command + (c.picture ? " + cover" : ""));
    // A sweep, so that VBR frames differ in size.
    ASSERT_NE(run("ffmpeg -v error -y -f lavfi -i \"aevalsrc=sin(" +
                  std::string("300*t*t+200*t") + "):s=" +
                  std::to_string(c.rate) + ":d=" + std::to_string(c.seconds) +
                  "\" -ac " + std::to_string(c.channels) + " " + wav),
              "<failed>");
    ASSERT_NE(run(command), "<failed>");
    if (c.picture) {
      ASSERT_NE(run("eyeD3 --quiet --add-image '" + cover + ":FRONT_COVER' '" +
                    out + "'"),
                "<failed>");
    }
    double want = ffprobeSeconds(out);
    ASSERT_GT(want, 0);

    PosixDisk disk(dir.path());
    std::unique_ptr<File> file = disk.open(name.c_str(), OpenMode::kRead);
    ASSERT_TRUE(file);
    PlayTime got;
    ASSERT_TRUE(filePlayingTime(file.get(), &got));
    // Whole seconds, cut toward zero as the detail screen shows them.
    EXPECT_LE(std::abs(static_cast<int>(got.seconds) - static_cast<int>(want)),
              1)
        << got.seconds << " s against ffprobe's " << want << " s";
  }
}

namespace {

// The length ffmpeg decodes (ffmpeg -f null), in seconds; -1 when it gives
// none.
double decodedSeconds(const std::string& path) {
  const std::string out =
      run("ffmpeg -nostdin -v quiet -stats -i '" + path +
          "' -f null - 2>&1 | tr '\\r' '\\n' | grep -o 'time=[0-9:.]*' | "
          "tail -n 1");
  int h = 0, m = 0;
  double s = 0;
  if (std::sscanf(out.c_str(), "time=%d:%d:%lf", &h, &m, &s) != 3) return -1;
  return h * 3600 + m * 60 + s;
}

}  // namespace

TEST(RealMp3, HeaderlessVbrIsCountedToTheDecodedLength) {
  for (const char* tool : {"lame", "ffmpeg", "eyeD3"}) {
    if (run(std::string("command -v ") + tool) == "<failed>") {
      GTEST_SKIP() << tool << " is missing: run make deps-test";
    }
  }
  ScopedTempDir dir;
  struct Case {
    int rate, channels, seconds;
    const char* encoder;  // %s: the input, %o: the output
    PlayTimeSource source;
  } cases[] = {
      // lame -t writes no Xing frame: the first frame's rate is one of many.
      {44100, 2, 12, "lame --quiet -t -V5 %s %o", PlayTimeSource::kFrameWalk},
      {44100, 2, 9, "lame --quiet -t -V0 %s %o", PlayTimeSource::kFrameWalk},
      {44100, 1, 10, "lame --quiet -t -V9 %s %o", PlayTimeSource::kFrameWalk},
      {44100, 2, 8, "lame --quiet -t --abr 96 %s %o",
       PlayTimeSource::kFrameWalk},
      {22050, 1, 11, "lame --quiet -t -V4 %s %o", PlayTimeSource::kFrameWalk},
      {11025, 1, 9, "lame --quiet -t -V2 %s %o", PlayTimeSource::kFrameWalk},
      {44100, 2, 10,
       "lame --quiet -t -V3 --tt Tagged --add-id3v2 --pad-id3v2-size 5000 %s "
       "%o",
       PlayTimeSource::kFrameWalk},
      // A constant rate is not walked, with or without lame's Info frame.
      {44100, 2, 10, "lame --quiet -t -b 128 %s %o", PlayTimeSource::kBitRate},
      {44100, 2, 10, "lame --quiet -b 128 %s %o", PlayTimeSource::kXing},
      {44100, 2, 10, "lame --quiet -V5 %s %o", PlayTimeSource::kXing},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string wav = dir.file("in.wav");
    const std::string name = "W" + std::to_string(n++) + ".MP3";
    const std::string out = dir.file(name);
    std::string command = c.encoder;
    command.replace(command.find("%s"), 2, wav);
    command.replace(command.find("%o"), 2, out);
    SCOPED_TRACE(command);
    // A sweep with noise that swells and fades, so that the frames' rates
    // differ.
    ASSERT_NE(run("ffmpeg -v error -y -f lavfi -i \"aevalsrc=sin(300*t*t+200*"
                  "t)+random(0)*sin(t)*sin(t)/3:s=" +
                  std::to_string(c.rate) + ":d=" + std::to_string(c.seconds) +
                  "\" -ac " + std::to_string(c.channels) + " " + wav),
              "<failed>");
    ASSERT_NE(run(command), "<failed>");
    const double want = decodedSeconds(out);
    ASSERT_GT(want, 0);

    PosixDisk disk(dir.path());
    std::unique_ptr<File> file = disk.open(name.c_str(), OpenMode::kRead);
    ASSERT_TRUE(file);
    PlayTime got;
    ASSERT_TRUE(filePlayingTime(file.get(), &got));
    EXPECT_EQ(got.source, c.source);
    EXPECT_LE(std::abs(got.seconds - want), 1.0)
        << got.seconds << " s against ffmpeg's " << want << " s";
  }
}
