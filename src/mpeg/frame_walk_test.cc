#include "mpeg/frame_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mpeg/play_time.h"
#include "platform/testing/counting_disk.h"
#include "platform/testing/memory_disk.h"
#include "support/mpeg_frames.h"

namespace {

constexpr double kFrameSeconds = 1152 / 44100.0;

// The frames of s, starting at `starts`, with bytes in their bodies that
// begin no frame: a 0xFF before a byte below 0xE0, and a header of another
// rate that no frame follows at its length.
std::string withFalseSyncs(std::string s, const std::vector<size_t>& starts) {
  for (size_t at : starts) {
    s.replace(at + 60, 2, std::string("\xFF\x00", 2));
    s.replace(at + 150, 4, "\xFF\xFB\xB0\x44");
  }
  return s;
}

struct Walked {
  bool ok = false;
  PlayTime time;
  IoCounts counts;
};

Walked timeOf(const std::string& bytes) {
  Walked w;
  CountingFile file(std::make_unique<MemoryFile>(bytes), &w.counts);
  w.ok = filePlayingTime(&file, &w.time);
  return w;
}

const std::vector<int> kVarying = {9, 11, 5, 14, 9, 9, 7};

TEST(FrameWalk, VaryingRatesAreCountedFrameByFrame) {
  std::vector<size_t> at;
  const std::string vbr = frames(600, kVarying, &at);
  // Damage: from inside frame 100 to inside frame 102, so the headers of
  // 101 and 102 are lost and 100 points into the damage.
  std::string damaged = vbr;
  for (size_t i = at[100] + 10; i < at[102] + 10; ++i) damaged[i] = '\xFF';
  // Stray bytes between two frames, as a tag in the middle would leave.
  std::string padded = vbr;
  // Headers there that no second one follows at their length are no frames.
  std::string junk = std::string(1000, '\xFF');
  for (int i = 0; i < 3; ++i) junk += "\xFF\xFB\x90\x44";
  junk += std::string(1000, 'j');
  padded.insert(at[300], junk);
  // The last frame cut short still counts, as a decoder plays what is there.
  const std::string cut = vbr.substr(0, vbr.size() - 100);
  // An ID3v1 tag after the audio is no frame.
  const std::string tagged = vbr + "TAG" + std::string(125, 'x');
  // Five copies end to end: every point looked at falls on a copy's first
  // frame, of the first frame's rate; the frames after it are not.
  std::string copies;
  for (int i = 0; i < kRateSamples + 1; ++i) copies += vbr;
  const std::string falseSyncs = withFalseSyncs(vbr, at);
  struct Case {
    const char* name;
    std::string bytes;
    double frames;
  } cases[] = {
      {"vbr", vbr, 600},
      {"damaged", damaged, 598},
      {"junk between", padded, 600},
      {"cut last frame", cut, 600},
      {"id3v1", tagged, 600},
      {"copies end to end", copies, 600.0 * (kRateSamples + 1)},
      {"false syncs in the frames", falseSyncs, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walked w = timeOf(c.bytes);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.time.source, PlayTimeSource::kFrameWalk);
    EXPECT_NEAR(w.time.seconds, c.frames * kFrameSeconds, 1e-9);
    EXPECT_FALSE(w.time.vbr);  // no header says so
  }
}

TEST(FrameWalk, ConstantRatesAreNeverWalked) {
  std::vector<size_t> at;
  const std::string cbr = frames(5000, {9}, &at);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cbr", cbr},
      {"cbr with false syncs in the frames", withFalseSyncs(cbr, at)},
      // Stray bytes before the first frame hold a chance header of another
      // rate, which no frame follows.
      {"cbr after a false sync",
       "\xFF\xFB\xB0\x44" + std::string(40, '\0') + frames(5000, {9})},
      // Samples that fall where there is no frame tell nothing.
      {"cbr then silence", frames(500, {9}) + std::string(500000, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walked w = timeOf(c.bytes);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.time.source, PlayTimeSource::kBitRate);
    // The tail, the tags, the head and one read per sample point: a
    // constant rate costs the same whatever the file's size.
    EXPECT_LE(w.counts.reads, 3 + kRateSamples) << w.counts.reads;
    EXPECT_LE(w.counts.largestRead, 4096u);
  }
}

TEST(FrameWalk, TheWalkIsBounded) {
  const std::string vbr = frames(3000, kVarying);
  const double whole = 3000 * kFrameSeconds;
  FrameHeader first;
  ASSERT_TRUE(
      parseFrameHeader(reinterpret_cast<const uint8_t*>(vbr.data()), &first));
  const int32_t end = static_cast<int32_t>(vbr.size());
  // A bound of a fifth of the file: the rest is taken at the rate walked,
  // which over whole rounds of the pattern is the file's own.
  IoCounts counts;
  CountingFile file(std::make_unique<MemoryFile>(vbr), &counts);
  double seconds = 0;
  ASSERT_TRUE(walkedSeconds(&file, 0, end, first, end / 5, &seconds));
  EXPECT_NEAR(seconds, whole, whole * 0.01);
  EXPECT_LE(counts.reads * counts.largestRead, size_t(end / 5) + 2 * 65536);

  // Nothing but damage after the first frame: the walk ends, with the one
  // frame it found.
  const std::string wreck = frameOf(9) + std::string(300000, '\xFF');
  MemoryFile wrecked(wreck);
  ASSERT_TRUE(walkedSeconds(&wrecked, 0, static_cast<int32_t>(wreck.size()),
                            first, kMaxWalkBytes, &seconds));
  EXPECT_NEAR(seconds, kFrameSeconds, 1e-9);
}

}  // namespace
