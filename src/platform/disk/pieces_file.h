// A read-only File over pieces of a file read earlier (its head, a block
// further on, its tail): a reader whose reads all fall in them needs the
// file itself no more, so the helper that read them closes it.
#ifndef QUAVRIX_PLATFORM_DISK_PIECES_FILE_H_
#define QUAVRIX_PLATFORM_DISK_PIECES_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/disk/file.h"

// Where each piece lies in the file; a piece of length 0 is none.
struct FilePieces {
  int64_t size = 0;               // the file's, when the pieces were read
  const uint8_t* head = nullptr;  // from byte 0
  size_t headLen = 0;
  const uint8_t* next = nullptr;  // from nextStart
  int64_t nextStart = 0;
  size_t nextLen = 0;
  const uint8_t* tail = nullptr;  // from tailStart
  int64_t tailStart = 0;
  size_t tailLen = 0;
};

// Whether a file's reader will read nothing beyond these pieces of it. The
// rule runs on helper threads: it may look only at its argument.
using PiecesCover = bool (*)(const FilePieces& pieces);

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
  // The piece holding byte `at`, its bytes from there in *from; the count
  // of them, 0 when no piece holds it.
  size_t piecesAt(int64_t at, const uint8_t** from) const;

  int64_t pos_ = 0;
  std::unique_ptr<File> whole_;  // the file reopened, after a miss
  bool missed_ = false;
  bool closed_ = false;
};

#endif  // QUAVRIX_PLATFORM_DISK_PIECES_FILE_H_
