#include "mpeg/song_length.h"

#include <memory>

#include "mpeg/play_time.h"
#include "mpeg/rates.h"
#include "platform/platform.h"

namespace {

// Stored in single precision; the arithmetic is done in double.
constexpr float kBytesPerMB = 1048576.0f;
constexpr float kBitsPerMB = 8388608.0f;
constexpr float kBitsPerKbit = 1000.0f;

}  // namespace

int32_t songSeconds(int32_t sizeBytes, int bitRate) {
  if (bitRate == kFreeRate) return 0;
  if (sizeBytes < 0) return 0;  // a damaged record: no song has such a size
  // In double precision: a float would round big sizes by up to 64 bytes.
  double songLen = sizeBytes / double{kBytesPerMB} * kBitsPerMB /
                   (bitRate * double{kBitsPerKbit});
  // Any 32-bit size over at least 1 kbit/s stays far inside 32 bits.
  return static_cast<int32_t>(songLen);
}

SongTiming songTiming(const char* dosPath, int32_t sizeBytes, int bitRate) {
  std::unique_ptr<File> file = disk().open(dosPath, OpenMode::kRead);
  PlayTime time;
  SongTiming timing;
  if (file && filePlayingTime(file.get(), &time)) {
    file->close();
    // Even 2 GiB at the lowest rate stays far inside 32 bits.
    timing.seconds = static_cast<int32_t>(time.seconds);
    timing.vbr = time.vbr;
    if (time.vbr) timing.averageKbit = averageKbit(time);
    return timing;
  }
  timing.seconds = songSeconds(sizeBytes, bitRate);
  return timing;
}
