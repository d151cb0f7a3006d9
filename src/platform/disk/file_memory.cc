#include "platform/disk/file_memory.h"

#include <new>
#include <utility>

namespace {

// Three: a stream holds at most its block, a kept block and its tail.
thread_local std::unique_ptr<unsigned char[]> spareBuffer;
thread_local std::unique_ptr<unsigned char[]> spareBuffer2;
thread_local std::unique_ptr<unsigned char[]> spareBuffer3;

struct SpareStream {
  void* memory = nullptr;
  size_t size = 0;
  ~SpareStream() { ::operator delete(memory); }
};
thread_local SpareStream spareStream;

}  // namespace

std::unique_ptr<unsigned char[]> takeBuffer(size_t size) {
  if (spareBuffer) return std::move(spareBuffer);
  if (spareBuffer2) return std::move(spareBuffer2);
  if (spareBuffer3) return std::move(spareBuffer3);
  // Left unfilled: a stream reads only what it has read into it, and a
  // head read into a block touches one page of its four.
  return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
}

void keepBuffer(std::unique_ptr<unsigned char[]>* buffer) {
  if (!*buffer) return;
  if (!spareBuffer) {
    spareBuffer = std::move(*buffer);
  } else if (!spareBuffer2) {
    spareBuffer2 = std::move(*buffer);
  } else if (!spareBuffer3) {
    spareBuffer3 = std::move(*buffer);
  }
}

void* takeStreamMemory(size_t size) {
  if (spareStream.memory != nullptr && size == spareStream.size) {
    return std::exchange(spareStream.memory, nullptr);
  }
  return ::operator new(size);
}

void keepStreamMemory(void* memory, size_t size) {
  if (spareStream.memory == nullptr) {
    spareStream.memory = memory;
    spareStream.size = size;
    return;
  }
  ::operator delete(memory);
}
