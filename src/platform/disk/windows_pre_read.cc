// A read-only file's first reads, made on another thread before the
// stream exists.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/disk/file_memory.h"
#include "platform/disk/windows_file.h"

// The PreRead must not hold an open handle on entry, since the field is overwritten without
// closing it. Once the file is open, a failed read only leaves its length at 0, and the stream
// later reads that part itself.
void WindowsFile::preRead(const std::wstring& path, NextRead nextRead,
                          PreRead* into) {
  into->headLen = into->tailLen = into->nextLen = 0;
  into->size = 0;
  into->err = 0;
  HANDLE h =
      CreateFileW(path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    into->err = GetLastError();
    into->handle = nullptr;
    return;
  }
  LARGE_INTEGER size;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
    CloseHandle(h);
    into->err = ERROR_ACCESS_DENIED;
    into->handle = nullptr;
    return;
  }
  into->handle = h;
  into->size = static_cast<uint64_t>(size.QuadPart);
  if (into->size == 0) return;
  uint32_t got = 0;
  if (!readAt(h, 0, into->head, kHeadSize, &got) || got == 0) return;
  into->headLen = got;
  const int64_t fileSize = static_cast<int64_t>(into->size);
  const int64_t tailStart = fileSize - static_cast<int64_t>(kTailSize);
  const int64_t next =
      nextRead != nullptr ? nextRead(into->head, into->headLen) : 0;
  // The extra block is read only if it starts past the head and before the tail. With 40000 bytes,
  // 30000 lies between 1024 and 39872; with 3000 bytes the tail starts at 2872, so it is skipped.
  if (next > static_cast<int64_t>(into->headLen) && next < tailStart &&
      readAt(h, next, into->next, kHeadSize, &got) && got > 0) {
    into->nextStart = next;
    into->nextLen = got;
  }
  // A tail that begins inside the head is not read: at 1100 bytes it would start at 972, while at
  // 1200 it starts at 1072 and is kept.
  if (tailStart >= static_cast<int64_t>(into->headLen) &&
      readAt(h, tailStart, into->tail, kTailSize, &got)) {
    into->tailLen = got;
  }
}

std::unique_ptr<WindowsFile> WindowsFile::fromPreRead(PreRead* from) {
  if (from->handle == nullptr) return nullptr;
  std::unique_ptr<WindowsFile> file(
      new WindowsFile(std::exchange(from->handle, nullptr), false));
  file->readOnly_ = true;
  if (from->headLen > 0) {
    // Full size although the head is smaller, because refill() later reads kBufferSize bytes into
    // this same buffer.
    file->buffer_ = takeBuffer(kBufferSize);
    std::memcpy(file->buffer_.get(), from->head, from->headLen);
    file->bufStart_ = 0;
    file->bufLen_ = from->headLen;
  }
  const int64_t size = static_cast<int64_t>(from->size);
  if (from->tailLen > 0) {
    KeptBlocks::Buffer tail = takeBuffer(kBufferSize);
    std::memcpy(tail.get(), from->tail, from->tailLen);
    file->kept_.keepTail(std::move(tail),
                         size - static_cast<int64_t>(kTailSize), from->tailLen);
  }
  if (from->nextLen > 0) {
    KeptBlocks::Buffer next = takeBuffer(kBufferSize);
    std::memcpy(next.get(), from->next, from->nextLen);
    file->kept_.keepOther(std::move(next), from->nextStart, from->nextLen);
  }
  return file;
}

WindowsFile::PreRead::~PreRead() {
  if (handle != nullptr) CloseHandle(handle);
}
