// Typed input -> the export: whatever is typed, the working catalogue is
// never changed, a copy is made only under a plain name of at most eight
// characters with ".QVX", and then holds exactly the catalogue's bytes; no
// other file is left behind. Disk faults come from the first byte: bit 0
// makes the copy's writes stop short, bit 1 takes the catalogue away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/save_file.h"
#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/memory_disk.h"

namespace {

bool plainName(const std::string& base) {
  if (base.empty() || base.size() > 8) return false;
  for (unsigned char c : base) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t faults = data[0];
  const std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string catalogue(
      std::string("\x02\x00MUSIC\x00ROCK\x00JAZZ\x00", 18) +
      std::string(158 * 3, 'r'));
  MemoryDisk memory;
  if ((faults & 2) == 0) memory.file("temp.qvx") = catalogue;
  FaultDisk disk(&memory);
  if (faults & 1) disk.writing.writeRoom = 100;
  FakeConsole con(typed);
  con.dropOutput();
  {
    ScopedDisk scopedDisk(&disk);
    ScopedConsole scopedConsole(&con);
    saveFile();
  }
  for (const auto& [name, bytes] : memory.files()) {
    if (name == "TEMP.QVX") {
      if (bytes != catalogue) abort();
      continue;
    }
    // The only other file: a whole copy under a plain name.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".QVX") != 0)
      abort();
    if (!plainName(name.substr(0, name.size() - 4))) abort();
    if (name == "TEMP.QVX" || bytes != catalogue) abort();
    if (memory.files().size() != 2) abort();
  }
  return 0;
}
