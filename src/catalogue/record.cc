/*
 * Converts a record between its struct in memory and its packed file bytes. Fields go one by one
 * because the file has no padding: subDir sits at odd offset 13. Both directions must use the same
 * offsets and byte order, and the caller's buffer must hold all 158 bytes.
 */
#include "catalogue/record.h"

#include <cstring>

void encodeRecord(const MusicRecord& record, uint8_t out[kRecordSize]) {
  std::memcpy(out + kFileNameOffset, record.fileName, kFileNameSize);
  // The cast keeps the bit pattern, so -1 is stored as FF FF.
  putLe16(out + kSubDirOffset, static_cast<uint16_t>(record.subDir));
  putLe32(out + kSizeOffset, static_cast<uint32_t>(record.sizeMB));
  // Mp3Info is 128 single bytes, so its memory is its file layout.
  std::memcpy(out + kId3Offset, &record.id3Data, kId3Size);
  putLe32(out + kFrameOffset, record.myFrame.offset);
  out[kFrameOffset + 4] = record.myFrame.byteOne;
  out[kFrameOffset + 5] = record.myFrame.byteTwo;
  out[kFrameOffset + 6] = record.myFrame.byteThree;
  putLe16(out + kTimeOffset, record.ft.time);
  putLe16(out + kTimeOffset + 2, record.ft.date);
}

void decodeRecord(const uint8_t in[kRecordSize], MusicRecord* record) {
  // All 13 bytes are copied as they stand; no terminator is added.
  std::memcpy(record->fileName, in + kFileNameOffset, kFileNameSize);
  record->subDir = static_cast<int16_t>(getLe16(in + kSubDirOffset));
  record->sizeMB = static_cast<int32_t>(getLe32(in + kSizeOffset));
  std::memcpy(&record->id3Data, in + kId3Offset, kId3Size);
  record->myFrame.offset = getLe32(in + kFrameOffset);
  record->myFrame.byteOne = in[kFrameOffset + 4];
  record->myFrame.byteTwo = in[kFrameOffset + 5];
  record->myFrame.byteThree = in[kFrameOffset + 6];
  record->ft.time = getLe16(in + kTimeOffset);
  record->ft.date = getLe16(in + kTimeOffset + 2);
}
