// A catalogue file -> the header reader, checked against a plain model of
// the header's layout: every name cut to its buffer and terminated, the
// record area and count consistent with the file's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/catalogue_file.h"
#include "mem_disk.h"

namespace {

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// One header name as the reader takes it: white space passed over, then the
// bytes up to a 0x00, white space or the end; the byte that ended it is
// consumed. Returns the position after it.
size_t modelName(const std::string& bytes, size_t pos, std::string* name) {
  while (pos < bytes.size() && isSpace(static_cast<unsigned char>(bytes[pos])))
    ++pos;
  name->clear();
  while (pos < bytes.size() && bytes[pos] != '\0' &&
         !isSpace(static_cast<unsigned char>(bytes[pos]))) {
    *name += bytes[pos++];
  }
  return pos < bytes.size() ? pos + 1 : pos;
}

void checkName(const char* got, size_t size, const std::string& want) {
  size_t n = strnlen(got, size);
  if (n == size) abort();  // not terminated inside its buffer
  if (want.compare(0, n, got, n) != 0) abort();
  if (n != (want.size() < size ? want.size() : size - 1)) abort();
}

void checkHeader(const std::string& bytes) {
  MemFile file(const_cast<std::string*>(&bytes), OpenMode::kRead);
  auto header = std::make_unique<CatalogueHeader>();
  bool ok = readCatalogueHeader(&file, header.get());

  int16_t count = 0;
  if (bytes.size() >= 2) {
    count = static_cast<int16_t>(static_cast<uint8_t>(bytes[0]) |
                                 static_cast<uint8_t>(bytes[1]) << 8);
  } else if (bytes.size() == 1) {
    count = static_cast<uint8_t>(bytes[0]);
  }
  if (header->numSubs != count) abort();
  if (ok != (count <= kMaxSubs)) abort();
  if (!ok) return;
  if (header->end != static_cast<int32_t>(bytes.size())) abort();

  size_t pos = bytes.size() < 2 ? bytes.size() : 2;
  std::string name;
  pos = modelName(bytes, pos, &name);
  checkName(header->baseDir, kBaseDirSize, name);
  for (int k = 0; k < count; ++k) {
    pos = modelName(bytes, pos, &name);
    checkName(header->subs[k], kSubNameSize, name);
  }
  if (header->first != static_cast<int32_t>(pos)) abort();
  if (file.tell() != header->first) abort();
  size_t records = (bytes.size() - pos) / kRecordSize;
  if (records > kMaxRecords) records = kMaxRecords;
  if (header->numEntries != static_cast<int16_t>(records)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  checkHeader(bytes);
  return 0;
}
