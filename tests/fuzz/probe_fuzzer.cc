// An MP3 file -> the probe: its record checked against a plain model of the
// tag block (the last 128 bytes when they are an ID3v1 tag, else what the
// ID3v2 reader makes of the whole buffer) and the frame sync search; with
// injected read, seek and write faults, the probe must still end, report the
// fault, and never leave part of a record. The MP3 file is only ever read.
//
// Input layout: byte 0 holds fault flags (bit 0 reads fail after byte 1
// x 16 bytes, bit 1 the catalogue takes only byte 1 bytes, bit 2 seeks
// fail); the rest is the MP3 file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/memory_disk.h"
#include "scan/probe_file.h"
#include "tag/id3v2_tag.h"

namespace {

constexpr const char* kName = "FUZZ.MP3";

// The length of an ID3v2 tag at `h` (ten bytes), 0 when there is none.
size_t id3v2Size(const uint8_t* h) {
  if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF ||
      h[4] == 0xFF) {
    return 0;
  }
  size_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (h[i] & 0x80) return 0;
    size = size << 7 | h[i];
  }
  return 10 + size + (h[3] == 4 && (h[5] & 0x10) ? 10 : 0);
}

// The search as plain array walking: leading ID3v2 tags that fit the file
// are passed over, then the first 0xFF followed by 0xE0 or more is the sync;
// past the end every byte is 0xFF.
FrameData modelSync(const uint8_t* mp3, size_t size) {
  size_t pos = 0;
  while (size - pos >= 10) {
    size_t tag = id3v2Size(mp3 + pos);
    if (tag == 0 || tag > size - pos) break;
    pos += tag;
  }
  auto at = [&](size_t i) -> uint8_t { return i < size ? mp3[i] : 0xFF; };
  FrameData f{};
  for (;;) {
    ++f.offset;
    if (at(pos++) != 0xFF) continue;
    uint8_t second = at(pos++);
    if (second < 0xE0) continue;
    f.byteOne = second;
    f.byteTwo = at(pos++);
    f.byteThree = at(pos);
    return f;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0], budget = data[1];
  const uint8_t* mp3 = data + 2;
  const size_t mp3Size = size - 2;
  const bool faulty = (flags & 7) != 0;

  MemoryDisk memory;
  const std::string original(reinterpret_cast<const char*>(mp3), mp3Size);
  memory.file(kName) = original;
  FaultDisk disk(&memory);
  if (flags & 1) disk.reading.readRoom = budget * 16;
  if (flags & 4) disk.reading.failSeeks = true;
  std::string catalogue = "header";
  FileFaults outFaults;
  if (flags & 2) outFaults.writeRoom = budget;
  FaultFile out(std::make_unique<MemoryFile>(&catalogue, OpenMode::kAppendRead),
                &outFaults);

  FindBlock block;
  std::strcpy(block.ff_name, "fuzz.mp3");
  block.ff_fsize = static_cast<int32_t>(mp3Size);
  uint8_t tempFile[kId3Size];
  MusicRecord mp3File;
  ProbeResult result;
  {
    ScopedDisk scoped(&disk);
    PlatformError why;
    result = probeFile(block, 7, &out, tempFile, &mp3File, &why);
  }
  if (memory.file(kName) != original) abort();

  const size_t appended = catalogue.size() - 6;
  if (result == ProbeResult::kUnreadable && appended != 0) abort();
  if (result == ProbeResult::kWriteFailed && (flags & 2) == 0) abort();
  if (result == ProbeResult::kWritten && appended != kRecordSize) abort();
  // A record the catalogue could not take whole must count as not written.
  if ((flags & 2) && budget < kRecordSize && result == ProbeResult::kWritten)
    abort();
  if (faulty) return 0;

  if (result != ProbeResult::kWritten) abort();
  MusicRecord got;
  decodeRecord(reinterpret_cast<const uint8_t*>(catalogue.data()) + 6, &got);
  if (std::strcmp(got.fileName, "fuzz.mp3") != 0) abort();
  if (got.subDir != 7 || got.sizeMB != static_cast<int32_t>(mp3Size)) abort();
  uint8_t tag[kId3Size] = {};
  if (mp3Size >= kId3Size) {
    std::memcpy(tag, mp3 + mp3Size - kId3Size, kId3Size);
  } else if (mp3Size > 0) {
    std::memcpy(tag, mp3, mp3Size);
  }
  // No ID3v1 tag: the block comes from the ID3v2 tag that the file begins
  // with, read here from the whole buffer, or else names the file.
  if (std::memcmp(tag, "TAG", 3) != 0) {
    Mp3Info v2;
    if (!readId3v2(mp3, mp3Size, &v2)) {
      std::memset(&v2, 0, sizeof v2);
      std::memcpy(v2.tagID, "TAG", 3);
      v2.mp3Genre = static_cast<char>(0xFF);
    }
    if (v2.mp3Title[0] == '\0') std::memcpy(v2.mp3Title, "fuzz", 4);
    std::memcpy(tag, &v2, kId3Size);
  }
  if (std::memcmp(&got.id3Data, tag, kId3Size) != 0) abort();
  FrameData want = modelSync(mp3, mp3Size);
  if (got.myFrame.offset != want.offset ||
      got.myFrame.byteOne != want.byteOne ||
      got.myFrame.byteTwo != want.byteTwo ||
      got.myFrame.byteThree != want.byteThree) {
    abort();
  }
  return 0;
}
