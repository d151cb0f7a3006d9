#include "platform/disk/linux_dir_parts.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/disk/posix_dir_entry.h"
#include "platform/threads/helper_pool.h"

namespace {

// A part below this many bytes of directory (about a thousand entries, some
// 0.4 ms of listing) gains less than a helper costs to wake or start.
constexpr size_t kLeastPartBytes = 64 << 10;
// As many parts as a run has threads.
constexpr unsigned kMostParts = 6;
// A part's room for its entries (a 32-byte key and place each, room for
// one per 32 bytes of directory) goes back to the system once they are
// taken only when glibc mapped it apart, as it does from 128 KiB; let go
// in the heap it stayed in the run's peak (some 270 KiB at 10,000 files).
constexpr size_t kLeastMappedBytes = 32 * ((128 << 10) / 32 + 64);
// Each read's buffer lies on its thread's stack.
constexpr size_t kReadBytes = 16 << 10;
constexpr size_t kLeastReadBytes = 1 << 10;  // above the longest entry

// Positions of a listing in 64-bit hash order lie below 2^63 (the end of
// the listing is 2^63 - 1); the last part takes everything past its start.
uint64_t partStart(unsigned part, unsigned numParts) {
  return ((uint64_t{1} << 63) / numParts) * part;
}

// Lists the entries whose positions lie in [from, to) into *part. An
// entry's position is the d_off of the one listed before it, so only the
// first one read has none known: it lies at or after `from`, and before its
// own d_off, which must then lie before `to` (or the part is the last) for
// it to be this part's beyond doubt. False when a read failed or the
// positions did not rise.
bool listPart(int dirFd, uint64_t from, uint64_t to, HostListing* part) {
  int fd;
  do {
    fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::lseek(fd, static_cast<off_t>(from), SEEK_SET) !=
      static_cast<off_t>(from)) {
    return false;
  }
  alignas(dirent64) char buffer[kReadBytes];
  uint64_t at = from;  // the position of the next entry, once one is read
  bool first = true;
  size_t numRead = 0;
  size_t bytesRead = 0;
  for (;;) {
    // Near the part's end a smaller read, as the kernel lists on past it
    // into the next part's names as far as the buffer goes.
    size_t want = kReadBytes;
    if (numRead > 0 && at > from && to != UINT64_MAX) {
      const double left = static_cast<double>(to - std::min(at, to)) /
                          static_cast<double>(at - from);
      const double bytesLeft = left * static_cast<double>(bytesRead) * 1.25;
      want = std::clamp(static_cast<size_t>(bytesLeft) + kLeastReadBytes,
                        kLeastReadBytes, kReadBytes);
    }
    ssize_t n;
    do {
      n = ::getdents64(fd, buffer, want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    if (n == 0) return true;
    bytesRead += static_cast<size_t>(n);
    for (ssize_t i = 0; i < n;) {
      auto* entry = reinterpret_cast<dirent64*>(buffer + i);
      i += entry->d_reclen;
      if (!first && at >= to) return true;
      const auto next = static_cast<uint64_t>(entry->d_off);
      if (next < at || (first && next >= to && to != UINT64_MAX)) return false;
      first = false;
      at = next;
      ++numRead;
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      const EntryKind kind = entryKind(fd, entry->d_name, entry->d_type);
      part->add(name, kind.isDir, kind.isFile, kind.isLink, false);
    }
  }
}

}  // namespace

unsigned numListingParts(int dirFd, size_t bytes) {
  unsigned parts = static_cast<unsigned>(
      std::min<size_t>(kMostParts, bytes / kLeastPartBytes));
  if (parts < 4) return 1;  // fewer would not pay for the helpers' start
  parts = std::min(parts, numHelpers(parts - 1) + 1);
  if (parts < 2) return 1;
  struct statfs fs;
  int flags = 0;
  if (::fstatfs(dirFd, &fs) != 0 || fs.f_type != EXT4_SUPER_MAGIC ||
      ::ioctl(dirFd, FS_IOC_GETFLAGS, &flags) != 0 ||
      (flags & FS_INDEX_FL) == 0) {
    return 1;
  }
  return parts;
}

bool listInParts(int dirFd, unsigned numParts, size_t bytes,
                 HostListing* listing) {
  // A position past 2^31 would not survive a 32-bit offset's seek.
  if (numParts < 2 || sizeof(off_t) < sizeof(uint64_t)) return false;
  // Reserved here, so that a helper's part allocates nothing in its own
  // thread's heap while it stays within its share; the first has room for
  // them all, which take its place once listed (pages never touched cost
  // nothing).
  std::vector<HostListing> parts(numParts);
  for (HostListing& part : parts) {
    part.reserve(std::max(bytes / numParts, kLeastMappedBytes));
  }
  parts[0].reserve(bytes);
  std::vector<char> good(numParts, 0);
  runInParts(numParts, numParts - 1, [&](unsigned part) {
    const uint64_t to =
        part + 1 < numParts ? partStart(part + 1, numParts) : UINT64_MAX;
    good[part] = listPart(dirFd, partStart(part, numParts), to, &parts[part]);
  });
  if (std::count(good.begin(), good.end(), 0) > 0) return false;
  listing->append(&parts);
  return true;
}
