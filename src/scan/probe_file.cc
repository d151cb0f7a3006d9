#include "scan/probe_file.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "catalogue/catalogue_file.h"
#include "platform/disk/bytes_file.h"
#include "platform/platform.h"
#include "scan/tag_block.h"
#include "tag/id3v2_header.h"

namespace {

// The file's bytes for the sync search: first the bytes already read while
// looking for a tag, then the stream, a block at a time. The end of the
// file, once met, reads as 0xFF for ever without asking the stream again.
class SyncSource {
 public:
  SyncSource(File* file, const uint8_t* head, int size, bool ended)
      : file_(file), end_(size), ended_(ended) {
    std::memcpy(buf_, head, static_cast<size_t>(size));
  }

  uint8_t next() {
    if (pos_ == end_ && !refill()) return 0xFF;
    return buf_[pos_++];
  }

  // Reads up to and including the next 0xFF, or to the end of the file,
  // whose read yields 0xFF; returns the number of bytes read.
  uint32_t skipPastFF() {
    uint32_t count = 0;
    for (;;) {
      if (pos_ == end_ && !refill()) return count + 1;
      const uint8_t* at = buf_ + pos_;
      const auto* ff = static_cast<const uint8_t*>(
          std::memchr(at, 0xFF, static_cast<size_t>(end_ - pos_)));
      if (ff != nullptr) {
        int n = static_cast<int>(ff - at) + 1;
        pos_ += n;
        return count + static_cast<uint32_t>(n);
      }
      count += static_cast<uint32_t>(end_ - pos_);
      pos_ = end_;
    }
  }

 private:
  bool refill() {
    if (ended_) return false;
    pos_ = 0;
    // Most files start with their sync: the first block is a small one.
    int size = refills_++ == 0 ? kFirstBlockSize : kBlockSize;
    end_ = static_cast<int>(file_->read(buf_, static_cast<size_t>(size)));
    if (end_ == 0) ended_ = true;
    return end_ > 0;
  }

  // The sync is usually near the start: a small block costs little to copy.
  static constexpr int kBlockSize = 512;
  static constexpr int kFirstBlockSize = 64;

  File* file_;
  uint8_t buf_[kBlockSize];
  int pos_ = 0;
  int end_;
  int refills_ = 0;
  bool ended_;
};

}  // namespace

uint32_t probeNextRead(const uint8_t* head, size_t size) {
  // As findFrameSync steps over the first tag.
  if (size < static_cast<size_t>(kId3v2HeaderSize)) return 0;
  return static_cast<uint32_t>(id3v2TagSize(head));
}

int64_t probeMissAt(const FilePieces& pieces) {
  // The probe itself, over the pieces alone, up to its first read beyond
  // them: what it reads after that is read from a short read, and tells
  // nothing.
  PiecesFile file(pieces);
  const int32_t size =
      pieces.size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pieces.size);
  if (size <= 0) return size == 0 ? kPiecesCover : pieces.size;
  FrameData frame;
  int32_t tagsEnd = 0;
  uint8_t tag[kId3Size];
  findFrameSync(&file, size, &frame, &tagsEnd);
  if (file.missed()) return file.missedAt();
  if (!readTagBlock(&file, size, tag)) {
    return file.missed() ? file.missedAt() : pieces.size;
  }
  if (!file.missed() && !hasId3v1(tag) && tagsEnd > 0) {
    // The tag's frames run on past a large one (a picture): where to is
    // worth finding only for a disk that will read there.
    if (!pieces.readOn) return pieces.size;
    Mp3Info block;
    readLeadingTag(&file, size, &block);
  }
  return file.missedAt();
}

bool readTagBlock(File* file, int32_t size, uint8_t tag[kId3Size]) {
  constexpr int32_t kTag = static_cast<int32_t>(kId3Size);
  // By the search's size the seek usually lands in what the frame search
  // read ahead; a file that has since shrunk, or one too large for 32-bit
  // positions, is read from its real end.
  if (size >= kTag && size < INT32_MAX &&
      file->seek(size - kTag, Whence::kSet) &&
      file->read(tag, kId3Size) == kId3Size) {
    return true;
  }
  if (file->seek(-kTag, Whence::kEnd)) {
    return file->read(tag, kId3Size) == kId3Size;
  }
  // Shorter than a tag block: its bytes, then zeros, never stale bytes.
  std::memset(tag, 0, kId3Size);
  if (!file->seek(0, Whence::kSet)) return false;
  file->read(tag, kId3Size);
  return true;
}

void findFrameSync(File* file, int32_t size, FrameData* frame,
                   int32_t* tagsEnd) {
  uint8_t head[kId3v2HeaderSize];
  int32_t start = 0;
  bool lost = false;
  int got = static_cast<int>(file->read(head, kId3v2HeaderSize));
  // Tags in a row at the start are skipped by seeking; one that is invalid
  // or would run past the end is no tag, and the search begins before it.
  while (got == kId3v2HeaderSize) {
    int32_t tagSize = id3v2TagSize(head);
    if (tagSize == 0) break;
    if (tagSize > size - start) break;
    start += tagSize;
    if (!file->seek(start, Whence::kSet)) {
      lost = true;  // a stream that cannot be placed reads as ended
      got = 0;
      break;
    }
    got = static_cast<int>(file->read(head, kId3v2HeaderSize));
  }
  if (tagsEnd != nullptr) *tagsEnd = start;
  // Most files have their first frame right there: no search is set up.
  if (got >= 4 && head[0] == 0xFF && head[1] >= 0xE0) {
    *frame = FrameData{1, head[1], head[2], head[3]};
    return;
  }
  // The bytes at `start` are already in head: the search takes them first.
  SyncSource source(file, head, got, lost);

  // Each byte up to a 0xFF is a step; the byte after it, when below 0xE0,
  // is passed over without one.
  uint32_t count = 0;
  uint8_t second;
  do {
    count += source.skipPastFF();
    second = source.next();
  } while (second < 0xE0);
  frame->offset = count;
  frame->byteOne = second;
  frame->byteTwo = source.next();
  frame->byteThree = source.next();
}

bool probeSongFile(File* file, const char* path, int32_t size,
                   uint8_t tag[kId3Size], FrameData* frame) {
  int32_t tagsEnd = 0;
  if (size == 0) {
    std::memset(tag, 0, kId3Size);
    *frame = FrameData{1, 0xFF, 0xFF, 0xFF};
  } else {
    if (!file->seek(0, Whence::kSet)) return false;
    findFrameSync(file, size, frame, &tagsEnd);
    if (!readTagBlock(file, size, tag)) return false;
  }
  if (!hasId3v1(tag)) makeTagBlockAt(file, path, size, tagsEnd > 0, tag);
  return true;
}

namespace {

// Songs up to this size are read whole for their playing time.
constexpr int32_t kWholeSongSize = 256 << 10;

// Fills *mp3File from the open file that the search block describes; false,
// with *why, when the file cannot be read.
[[gnu::always_inline]] inline bool fillRecord(
    File* file, const FindBlock& myFile, int16_t subDir,
    uint8_t tempFile[kId3Size], MusicRecord* mp3File, PlatformError* why,
    const std::string* hostName = nullptr) {
  int32_t tagsEnd = 0;
  if (myFile.ff_fsize == 0) {
    // The short-file rule with no bytes, without reading: a file that claims
    // to be empty may be a kernel's view (procfs) with bytes behind it.
    std::memset(tempFile, 0, kId3Size);
    mp3File->myFrame = FrameData{1, 0xFF, 0xFF, 0xFF};
  } else {
    // The head first: one read-ahead then serves the search and, in a small
    // file, the tag block too. The order changes no byte of the record.
    findFrameSync(file, myFile.ff_fsize, &mp3File->myFrame, &tagsEnd);
    if (!readTagBlock(file, myFile.ff_fsize, tempFile)) {
      *why = file->lastError();
      return false;
    }
  }
  if (!hasId3v1(tempFile)) {
    makeTagBlock(file, myFile, tagsEnd > 0, tempFile, hostName);
  }

  std::memset(mp3File->fileName, 0, kFileNameSize);
  std::memcpy(mp3File->fileName, myFile.ff_name,
              strnlen(myFile.ff_name, kFileNameSize - 1));
  mp3File->subDir = subDir;
  mp3File->sizeMB = myFile.ff_fsize;
  std::memcpy(&mp3File->id3Data, tempFile, kId3Size);
  if (!file->getftime(&mp3File->ft.time, &mp3File->ft.date)) {
    mp3File->ft = FTime{0, 0};
  }
  return true;
}

}  // namespace

[[gnu::flatten]] ProbeResult probeFile(const FindBlock& myFile, int16_t subDir,
                                       File* outFile,
                                       uint8_t tempFile[kId3Size],
                                       MusicRecord* mp3File,
                                       PlatformError* why) {
  std::unique_ptr<File> file = disk().open(myFile.ff_name, OpenMode::kRead);
  if (!file) {
    *why = disk().lastError();
    return ProbeResult::kUnreadable;
  }
  if (!fillRecord(file.get(), myFile, subDir, tempFile, mp3File, why)) {
    return ProbeResult::kUnreadable;
  }
  bool written = appendRecord(outFile, *mp3File);
  file->close();
  return written ? ProbeResult::kWritten : ProbeResult::kWriteFailed;
}

namespace {

// probeSong's work on the open file; hostName as makeTagBlock takes it.
ProbeResult probeOpened(File* file, const FindBlock& myFile,
                        const std::string* hostName, uint8_t tempFile[kId3Size],
                        std::vector<uint8_t>* whole, MusicRecord* mp3File,
                        PlayTime* time, bool* timeKnown, PlatformError* why) {
  *timeKnown = false;
  const int32_t size = myFile.ff_fsize;
  // A small file is read whole, in one call, before anything else: the
  // record and the time then look at it in many places with no call per
  // look. The size is the one its open saw.
  if (size > 0 && size <= kWholeSongSize) {
    whole->resize(static_cast<size_t>(size));
    const size_t got = file->read(whole->data(), whole->size());
    if (got == static_cast<size_t>(size)) {
      BytesFile bytes(whole->data(), got, file);
      if (!fillRecord(&bytes, myFile, 0, tempFile, mp3File, why, hostName)) {
        return ProbeResult::kUnreadable;
      }
      *timeKnown = filePlayingTime(&bytes, time);
      file->close();
      return ProbeResult::kWritten;
    }
    if (file->lastError() != PlatformError::kNone) {
      *why = file->lastError();
      return ProbeResult::kUnreadable;
    }
    if (!file->seek(0, Whence::kSet)) {
      *why = file->lastError();
      return ProbeResult::kUnreadable;
    }
  }
  // An empty file is not read, as the probe does not read it.
  if (!fillRecord(file, myFile, 0, tempFile, mp3File, why, hostName)) {
    return ProbeResult::kUnreadable;
  }
  *timeKnown = size > 0 && filePlayingTime(file, time);
  file->close();
  return ProbeResult::kWritten;
}

}  // namespace

ProbeResult probeSong(const FindBlock& myFile, uint8_t tempFile[kId3Size],
                      std::vector<uint8_t>* whole, MusicRecord* mp3File,
                      PlayTime* time, bool* timeKnown, PlatformError* why) {
  std::unique_ptr<File> file = disk().open(myFile.ff_name, OpenMode::kRead);
  if (!file) {
    *why = disk().lastError();
    return ProbeResult::kUnreadable;
  }
  return probeOpened(file.get(), myFile, nullptr, tempFile, whole, mp3File,
                     time, timeKnown, why);
}

ProbeResult probeOpenSong(File* file, const FindBlock& myFile,
                          const std::string& hostName,
                          uint8_t tempFile[kId3Size],
                          std::vector<uint8_t>* whole, MusicRecord* mp3File,
                          PlayTime* time, bool* timeKnown, PlatformError* why) {
  return probeOpened(file, myFile, &hostName, tempFile, whole, mp3File, time,
                     timeKnown, why);
}
