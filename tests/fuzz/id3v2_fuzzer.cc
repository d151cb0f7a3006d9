// Bytes -> the ID3v2 reader. Read on demand it must ask only for bytes inside
// the tag that the header announces, whatever the frames claim, and make the
// same block as when it reads from the whole buffer; the block it makes is
// always an ID3v1 block.
//
// Input layout: byte 0 caps every read on demand at 1 to 256 bytes (a short
// read, as at the end of a file or on a failing disk); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tag/id3v2_header.h"
#include "tag/id3v2_tag.h"

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t cap;
  uint32_t tagEnd;  // what the header announces; reads must stay before it
  bool shortened = false;
};

size_t readAt(void* context, uint32_t pos, uint8_t* buf, size_t n) {
  Source* s = static_cast<Source*>(context);
  if (pos != 0 && (pos >= s->tagEnd || n > s->tagEnd - pos)) abort();
  if (pos >= s->size) return 0;
  if (n > s->size - pos) n = s->size - pos;
  if (n > s->cap) {
    n = s->cap;
    s->shortened = true;
  }
  std::memcpy(buf, s->data + pos, n);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cap = size_t{data[0]} + 1;
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;

  Mp3Info whole;
  std::memset(&whole, 0x5A, sizeof whole);
  const bool found = readId3v2(file, fileSize, &whole);
  if (!found) {
    for (size_t i = 0; i < sizeof whole; ++i) {
      if (reinterpret_cast<const uint8_t*>(&whole)[i] != 0x5A) abort();
    }
  } else if (std::memcmp(whole.tagID, "TAG", 3) != 0) {
    abort();
  }

  Source source{file, fileSize, cap, 0};
  if (fileSize >= kId3v2HeaderSize) {
    const int32_t tagSize = id3v2TagSize(file);
    source.tagEnd = tagSize > 0 ? static_cast<uint32_t>(tagSize) : 0;
  }
  Mp3Info onDemand;
  std::memset(&onDemand, 0x5A, sizeof onDemand);
  const bool again = readId3v2(
      TagBytes{readAt, &source, static_cast<uint32_t>(fileSize)}, &onDemand);
  // With whole reads the two ways agree byte for byte; short reads may lose
  // text, never the tag itself once its header was read.
  if (!source.shortened) {
    if (again != found) abort();
    if (found && std::memcmp(&whole, &onDemand, sizeof whole) != 0) abort();
  } else if (again && std::memcmp(onDemand.tagID, "TAG", 3) != 0) {
    abort();
  }
  return 0;
}
