#include "browse/song_length.h"

#include <memory>

#include "browse/display_details.h"
#include "mpeg/play_time.h"
#include "mpeg/rates.h"
#include "platform/platform.h"

namespace {

constexpr float kBytesPerMB = 1048576.0f;
constexpr float kBitsPerMB = 8388608.0f;
constexpr float kBitsPerKbit = 1000.0f;

}  // namespace

int32_t songSeconds(int32_t sizeBytes, int bitRate) {
  if (bitRate == kFreeRate) return 0;
  // In double precision: a float would round big sizes by up to 64 bytes.
  double songLen = sizeBytes / double{kBytesPerMB} * kBitsPerMB /
                   (bitRate * double{kBitsPerKbit});
  // Any 32-bit size over at least 1 kbit/s stays far inside 32 bits.
  return static_cast<int32_t>(songLen);
}

int32_t songLength(const DirList& dirs, const MusicRecord& record,
                   int bitRate) {
  char path[kFullPathSize];
  if (buildSongPath(dirs, record, path)) {
    std::unique_ptr<File> file = disk().open(path, OpenMode::kRead);
    PlayTime time;
    if (file && filePlayingTime(file.get(), &time)) {
      file->close();
      // Cut toward zero, as the estimate is; a file of 2 GiB at the lowest
      // rate still fits.
      return static_cast<int32_t>(time.seconds);
    }
  }
  return songSeconds(record.sizeMB, bitRate);
}
