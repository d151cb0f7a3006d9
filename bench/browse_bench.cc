// The list screen's paging keys on a small and on the largest catalogue.
// Every page is one seek and one read of at most 1,580 bytes, so "l" and "n"
// should cost the same on 32,767 records as on 20, and the browser's heap
// should not grow with the catalogue. Not run by ctest: run it by hand,
//   build/browse_bench
// and compare the rows. 32,760 records end in a full page, like 20; the last
// page of 32,767 holds seven, so "l" there draws three lines fewer.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browse/view_data.h"
#include "catalogue/catalogue_file.h"
#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/counting_disk.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/scoped_temp_dir.h"
#include "support/test_catalogue.h"

namespace {

// Bytes of heap in use now.
size_t heapInUse() { return mallinfo2().uordblks; }

// Scripted keys; the screens are formatted but thrown away, so the output
// costs what it costs without piling up in memory. At every key it notes the
// most heap in use so far.
class KeyConsole : public FakeConsole {
 public:
  explicit KeyConsole(const std::string& keys) : FakeConsole(keys) {
    dropOutput();
  }
  size_t peakHeap = 0;

 protected:
  int readKeyByte() override {
    peakHeap = std::max(peakHeap, heapInUse());
    return FakeConsole::readKeyByte();
  }
};

struct Visit {
  double seconds;
  IoCounts io;
  size_t peakHeap;  // bytes above what was live when the visit began
};

Visit visit(Disk* disk, const std::string& keys) {
  Visit v;
  CountingDisk counting(disk, &v.io);
  KeyConsole console(keys);
  ScopedDisk d(&counting);
  ScopedConsole c(&console);
  size_t before = heapInUse();
  auto start = std::chrono::steady_clock::now();
  viewData("temp.qvx");
  auto stop = std::chrono::steady_clock::now();
  v.seconds = std::chrono::duration<double>(stop - start).count();
  v.peakHeap = console.peakHeap - before;
  return v;
}

struct Row {
  int records;
  char key;
  double usPerKey;
  double seeksPerKey, readsPerKey;
  size_t largestRead;
  size_t peakHeap;
};

// The cost of one key: a visit pressing it `repeats` times, less a visit
// that only starts and leaves, over the repeats. Best of several rounds.
Row measure(Disk* disk, int records, char key, int repeats) {
  const std::string keys = std::string(repeats, key) + "m";
  Row row{records, key, 1e9, 0, 0, 0, 0};
  for (int round = 0; round < 7; ++round) {
    Visit base = visit(disk, "m");
    Visit keyed = visit(disk, keys);
    row.usPerKey =
        std::min(row.usPerKey, (keyed.seconds - base.seconds) * 1e6 / repeats);
    row.seeksPerKey = double(keyed.io.seeks - base.io.seeks) / repeats;
    row.readsPerKey = double(keyed.io.reads - base.io.reads) / repeats;
    row.largestRead = keyed.io.largestRead;
    row.peakHeap = keyed.peakHeap;
  }
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const int kRepeats = 3000;  // below 3,276, so every "n" on 32,767 moves on
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {20, 32760, 32767};
  std::vector<Row> rows;
  for (int records : sizes) {
    // A real catalogue file, written as the build run writes one.
    ScopedTempDir home;
    PosixDisk disk(home.path());
    {
      ScopedDisk useDisk(&disk);
      const char subs[2][kSubNameSize] = {"ROCK", "JAZZ"};
      std::unique_ptr<File> file =
          createCatalogue("temp.qvx", 2, "D:\\MUSIC", subs);
      for (int n = 1; n <= records; ++n) {
        if (!file || !appendRecord(file.get(), songRecord(n))) return 1;
      }
      if (!file->close()) return 1;
    }
    for (char key : {'l', 'n'})
      rows.push_back(measure(&disk, records, key, kRepeats));
  }
  std::printf(
      "| records | key | time per key (us) | seeks per key | "
      "reads per key | largest read (bytes) | peak heap (bytes) |\n");
  std::printf("|---:|:---:|---:|---:|---:|---:|---:|\n");
  for (const Row& r : rows) {
    std::printf("| %d | %c | %.2f | %.2f | %.2f | %zu | %zu |\n", r.records,
                r.key, r.usPerKey, r.seeksPerKey, r.readsPerKey, r.largestRead,
                r.peakHeap);
  }
  return 0;
}
