// MPEG audio frames that tests build by hand: MPEG-1 Layer III, 44.1 kHz,
// stereo, each of its own length and with a body of 0x21 bytes, so that no
// 0xFF in a body can pass for a frame sync.
#ifndef QUAVRIX_TESTS_SUPPORT_MPEG_FRAMES_H_
#define QUAVRIX_TESTS_SUPPORT_MPEG_FRAMES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mpeg/frame_header.h"

// One frame at the bit-rate index `index` (1 to 14).
inline std::string frameOf(int index) {
  const uint8_t h[4] = {0xFF, 0xFB, static_cast<uint8_t>(index << 4), 0x44};
  FrameHeader header;
  EXPECT_TRUE(parseFrameHeader(h, &header));
  std::string f(frameBytes(header), '\x21');
  for (int i = 0; i < 4; ++i) f[i] = static_cast<char>(h[i]);
  return f;
}

// numFrames frames whose bit-rate indices go round `indices`; the start of
// each frame in *starts when given.
inline std::string frames(int numFrames, const std::vector<int>& indices,
                          std::vector<size_t>* starts = nullptr) {
  std::string s;
  for (int k = 0; k < numFrames; ++k) {
    if (starts) starts->push_back(s.size());
    s += frameOf(indices[k % indices.size()]);
  }
  return s;
}

#endif  // QUAVRIX_TESTS_SUPPORT_MPEG_FRAMES_H_
