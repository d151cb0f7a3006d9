// The catalogue record: one 158-byte entry per probed MP3 file, little-endian
// and packed. Reader and writer share these sizes and offsets.
#ifndef QUAVRIX_CATALOGUE_RECORD_H_
#define QUAVRIX_CATALOGUE_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "tag/id3v1_block.h"

constexpr size_t kFileNameOffset = 0, kFileNameSize = 13;
constexpr size_t kSubDirOffset = 13, kSubDirSize = 2;
constexpr size_t kSizeOffset = 15, kSizeSize = 4;
constexpr size_t kId3Offset = 19, kId3Size = 128;
constexpr size_t kFrameOffset = 147, kFrameSize = 7;
constexpr size_t kTimeOffset = 154, kTimeSize = 4;
constexpr size_t kRecordSize = 158;
static_assert(kFileNameSize + kSubDirSize + kSizeSize + kId3Size + kFrameSize +
                      kTimeSize ==
                  kRecordSize,
              "the record's fields must total 158 bytes");
static_assert(kTimeOffset + kTimeSize == kRecordSize);

constexpr int kPageRecords = 10;
constexpr size_t kPageSize = kRecordSize * kPageRecords;  // 1,580 bytes
// Readers hold the record count in a signed 16-bit integer.
constexpr int kMaxRecords = 32767;

// The ID3v1 block, stored as it stands.
static_assert(sizeof(Mp3Info) == kId3Size);

// The capture of the first frame header: the sync search's step count and
// the three bytes after the 0xFF sync byte.
struct FrameData {
  uint32_t offset;
  uint8_t byteOne;
  uint8_t byteTwo;
  uint8_t byteThree;
};

// DOS packed time and date words of the file's last change.
struct FTime {
  uint16_t time;  // bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours
  uint16_t date;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
};

inline unsigned ftSec2(FTime t) { return t.time & 0x1F; }
inline unsigned ftMin(FTime t) { return (t.time >> 5) & 0x3F; }
inline unsigned ftHour(FTime t) { return t.time >> 11; }
inline unsigned ftDay(FTime t) { return t.date & 0x1F; }
inline unsigned ftMonth(FTime t) { return (t.date >> 5) & 0x0F; }
inline unsigned ftYear(FTime t) { return t.date >> 9; }  // years since 1980

struct MusicRecord {
  char fileName[kFileNameSize];  // 8.3 name and a 0x00
  int16_t subDir;                // directory number: 0 base, k subdirectory k
  int32_t sizeMB;                // the file's size in bytes
  Mp3Info id3Data;
  FrameData myFrame;
  FTime ft;
};

// Lays a record out in its 158 file bytes.
void encodeRecord(const MusicRecord& record, uint8_t out[kRecordSize]);
// Reads a record back from its 158 file bytes.
void decodeRecord(const uint8_t in[kRecordSize], MusicRecord* record);

// Little-endian helpers shared by the record and the catalogue header.
inline void putLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
  putLe16(p, static_cast<uint16_t>(v));
  putLe16(p + 2, static_cast<uint16_t>(v >> 16));
}
inline uint16_t getLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t getLe32(const uint8_t* p) {
  return getLe16(p) | (static_cast<uint32_t>(getLe16(p + 2)) << 16);
}

#endif  // QUAVRIX_CATALOGUE_RECORD_H_
