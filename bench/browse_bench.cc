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

#include "browse/test_catalogue.h"
#include "browse/view_data.h"
#include "catalogue/catalogue_file.h"
#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

// Bytes of heap in use now.
size_t heapInUse() { return mallinfo2().uordblks; }

}  // namespace

namespace {

struct IoCounts {
  long reads = 0, seeks = 0, getcs = 0;
  size_t largestRead = 0;
};

// Passes every call to the real file and counts it.
class CountingFile : public File {
 public:
  CountingFile(std::unique_ptr<File> file, IoCounts* counts)
      : file_(std::move(file)), counts_(counts) {}
  size_t read(void* buf, size_t size) override {
    ++counts_->reads;
    counts_->largestRead = std::max(counts_->largestRead, size);
    return file_->read(buf, size);
  }
  size_t write(const void* buf, size_t size) override {
    return file_->write(buf, size);
  }
  int getc() override {
    ++counts_->getcs;
    return file_->getc();
  }
  bool seek(int32_t offset, Whence whence) override {
    ++counts_->seeks;
    return file_->seek(offset, whence);
  }
  int32_t tell() override { return file_->tell(); }
  bool getftime(uint16_t* time, uint16_t* date) override {
    return file_->getftime(time, date);
  }
  bool close() override { return file_->close(); }

 private:
  std::unique_ptr<File> file_;
  IoCounts* counts_;
};

// A disk whose files count their calls; everything else goes to `real`.
class CountingDisk : public Disk {
 public:
  CountingDisk(Disk* real, IoCounts* counts) : real_(real), counts_(counts) {}
  int getDisk() override { return real_->getDisk(); }
  std::string getCurDir() override { return real_->getCurDir(); }
  bool changeDir(const char* path) override { return real_->changeDir(path); }
  std::unique_ptr<DirListing> openDir(const char* path) override {
    return real_->openDir(path);
  }
  int findFirst(const char* pattern, FindBlock* block) override {
    return real_->findFirst(pattern, block);
  }
  int findNext(FindBlock* block) override { return real_->findNext(block); }
  std::unique_ptr<File> open(const char* path, OpenMode mode) override {
    std::unique_ptr<File> file = real_->open(path, mode);
    if (!file) return nullptr;
    return std::make_unique<CountingFile>(std::move(file), counts_);
  }
  bool remove(const char* path) override { return real_->remove(path); }
  bool rename(const char* from, const char* to) override {
    return real_->rename(from, to);
  }
  bool hostPath(const char* path, std::string* host) override {
    return real_->hostPath(path, host);
  }

 private:
  Disk* real_;
  IoCounts* counts_;
};

// Scripted keys; the screens are formatted but thrown away, so the output
// costs what it costs without piling up in memory. At every key it notes the
// most heap in use so far.
class KeyConsole : public Console {
 public:
  explicit KeyConsole(const std::string* keys) : keys_(keys) {}
  size_t peakHeap = 0;
  void write(const char*, size_t) override {}
  void clearScreen() override {}

 protected:
  bool readLine(std::string*) override { return false; }
  int readKeyByte() override {
    peakHeap = std::max(peakHeap, heapInUse());
    return pos_ < keys_->size() ? static_cast<unsigned char>((*keys_)[pos_++])
                                : -1;
  }

 private:
  const std::string* keys_;
  size_t pos_ = 0;
};

struct Visit {
  double seconds;
  IoCounts io;
  size_t peakHeap;  // bytes above what was live when the visit began
};

Visit visit(Disk* disk, const std::string& keys) {
  Visit v;
  CountingDisk counting(disk, &v.io);
  KeyConsole console(&keys);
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
