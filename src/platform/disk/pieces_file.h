// A read-only File over pieces of a file read earlier (its head, blocks
// further on, its tail): a reader whose reads all fall in them needs the
// file itself no more, so the helper that read them closes it.
#ifndef QUAVRIX_PLATFORM_DISK_PIECES_FILE_H_
#define QUAVRIX_PLATFORM_DISK_PIECES_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/disk/file.h"

// One piece: len bytes of the file from start (none when len is 0).
struct FilePiece {
  const uint8_t* bytes = nullptr;
  int64_t start = 0;
  size_t len = 0;
};

// The pieces of a file read so far, its head first.
struct FilePieces {
  static constexpr size_t kMost = 6;
  int64_t size = 0;  // the file's, when the pieces were read
  FilePiece piece[kMost];
  size_t count = 0;
  // Where given, a PiecesFile over the pieces notes here how far into each
  // it has read before its first miss (reach[i], in bytes from piece[i]'s
  // start): what a reader read of them once, it reads again.
  size_t* reach = nullptr;
  // False when the disk reads no piece more of this file, whatever the
  // rule says: the rule need then only tell whether these cover it.
  bool readOn = true;
  // Adds a piece, unless it is empty or there is no room left.
  void add(const uint8_t* bytes, int64_t start, size_t len) {
    if (len > 0 && count < kMost) piece[count++] = FilePiece{bytes, start, len};
  }
};

// Where a file's reader first reads a byte that lies in no piece of it:
// kPiecesCover when it reads nothing beyond them, an offset at or past the
// file's size when it needs what no further piece would hold. A disk that
// reads ahead reads a piece there and asks again, a few times at most. The
// rule runs on helper threads: it may look only at its argument.
constexpr int64_t kPiecesCover = -1;
using PiecesCover = int64_t (*)(const FilePieces& pieces);

// Reads the pieces, which must outlive it, as the file they came from
// reads. A read that reaches a byte of the file in no piece opens the file
// again (reopen()) and goes on there; without that it ends short and
// missed() says so.
class PiecesFile : public File {
 public:
  explicit PiecesFile(const FilePieces& pieces) : pieces_(pieces) {}
  ~PiecesFile() override;

  size_t read(void* buf, size_t size) override;
  size_t write(const void*, size_t) override { return 0; }
  int getc() override;
  bool seek(int32_t offset, Whence whence) override;
  int32_t tell() override;
  bool getftime(uint16_t* time, uint16_t* date) override;
  bool close() override;
  PlatformError lastError() const override;

  // A read fell outside the pieces and the file could not be reopened.
  bool missed() const { return missed_; }
  // Where the first such read began; kPiecesCover while none has.
  int64_t missedAt() const { return missedAt_; }

 protected:
  // The file itself, opened again; nullptr when it cannot be, or is no
  // longer the file the pieces came from.
  virtual std::unique_ptr<File> reopen() { return nullptr; }
  // The file's time and date, as File::getftime gives them.
  virtual bool pieceTime(uint16_t* /*time*/, uint16_t* /*date*/) {
    return false;
  }
  FilePieces pieces_;

 private:
  // The piece holding byte `at` (its index in *index), its bytes from there
  // in *from; the count of them, 0 when no piece holds it.
  size_t piecesAt(int64_t at, const uint8_t** from, size_t* index) const;

  int64_t pos_ = 0;
  std::unique_ptr<File> whole_;  // the file reopened, after a miss
  bool missed_ = false;
  int64_t missedAt_ = kPiecesCover;
  bool closed_ = false;
};

#endif  // QUAVRIX_PLATFORM_DISK_PIECES_FILE_H_
