// A stream's buffers, and the stream itself, kept for the next stream on the
// same thread: a run opens file after file and would otherwise allocate
// for each.
#ifndef QUAVRIX_PLATFORM_DISK_FILE_MEMORY_H_
#define QUAVRIX_PLATFORM_DISK_FILE_MEMORY_H_

#include <cstddef>
#include <memory>

// A buffer of `size` bytes (every caller asks for the same size): a kept
// one when there is one.
std::unique_ptr<unsigned char[]> takeBuffer(size_t size);
// Keeps *buffer (if any) for a later takeBuffer; up to three are kept.
void keepBuffer(std::unique_ptr<unsigned char[]>* buffer);

// Memory for one stream object of `size` bytes, and its return.
void* takeStreamMemory(size_t size);
void keepStreamMemory(void* memory, size_t size);

#endif  // QUAVRIX_PLATFORM_DISK_FILE_MEMORY_H_
