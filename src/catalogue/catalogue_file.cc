#include "catalogue/catalogue_file.h"

#include <cstring>

#include "platform/platform.h"

namespace {

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool writeString(File* file, const char* text) {
  size_t n = std::strlen(text) + 1;  // with its 0x00
  return file->write(text, n) == n;
}

// Reads one header string as a word (white space before it passed over; it
// ends at a 0x00, white space or the end of the file), cut to the buffer,
// then steps over exactly one byte: the one that ended it.
void readName(File* file, char* buf, size_t size) {
  int c = file->getc();
  while (c >= 0 && isSpace(c)) c = file->getc();
  size_t n = 0;
  while (c > 0 && !isSpace(c)) {
    if (n + 1 < size) buf[n++] = static_cast<char>(c);
    c = file->getc();
  }
  buf[n] = '\0';
  // The byte that ended the word, already taken, is the one byte skipped.
}

}  // namespace

std::string cataloguePath(const char* home, const char* name) {
  std::string path = home;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return path;
}

std::unique_ptr<File> createCatalogue(const char* path, int16_t numSubs,
                                      const char* baseDir,
                                      const char (*subs)[kSubNameSize],
                                      PlatformError* error) {
  PlatformError ignored;
  if (error == nullptr) error = &ignored;
  disk().remove(path);
  std::unique_ptr<File> file = disk().open(path, OpenMode::kCreateNew);
  if (!file) {
    *error = disk().lastError();
    return nullptr;
  }
  uint8_t count[2];
  putLe16(count, static_cast<uint16_t>(numSubs));
  bool ok = file->write(count, 2) == 2 && writeString(file.get(), baseDir);
  for (int i = 0; ok && i < numSubs; ++i) ok = writeString(file.get(), subs[i]);
  // On the disk at once: from here on the file is a valid catalogue.
  if (!ok || !file->flush()) {
    *error = file->lastError();
    return nullptr;
  }
  *error = PlatformError::kNone;
  return file;
}

bool appendRecord(File* file, const MusicRecord& record) {
  uint8_t bytes[kRecordSize];
  encodeRecord(record, bytes);
  return file->write(bytes, kRecordSize) == kRecordSize;
}

bool readCatalogueHeader(File* file, CatalogueHeader* header) {
  if (!file->seek(0, Whence::kEnd)) return false;
  header->end = file->tell();
  if (header->end < 0 || !file->seek(0, Whence::kSet)) return false;
  uint8_t count[2] = {0, 0};
  // A file shorter than the count reads as zeros; a failed read is no count.
  if (file->read(count, 2) < 2 && file->lastError() != PlatformError::kNone) {
    return false;
  }
  header->numSubs = static_cast<int16_t>(getLe16(count));
  if (header->numSubs > kMaxSubs) return false;
  readName(file, header->baseDir, kBaseDirSize);
  for (int k = 0; k < header->numSubs; ++k) {
    readName(file, header->subs[k], kSubNameSize);
  }
  header->first = file->tell();
  // The names' bytes were read with getc, which cannot tell an error from
  // the end; the stream remembers it.
  if (header->first < 0 || file->lastError() != PlatformError::kNone) {
    return false;
  }
  int32_t records =
      header->end > header->first
          ? (header->end - header->first) / static_cast<int32_t>(kRecordSize)
          : 0;
  // A count beyond 16 bits would wrap negative and break every page.
  header->numEntries =
      static_cast<int16_t>(records > kMaxRecords ? kMaxRecords : records);
  return true;
}
