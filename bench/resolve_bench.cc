// Lists a directory, then resolves and opens every file in it by its 8.3
// name, at 1,000, 10,000 and 30,000 files. The alias table is built once per
// directory and reused while the directory is unchanged, so the cost per file
// should stay about the same at every size. Not run by ctest: run it by hand,
//   build/resolve_bench [rounds]
// Every name shares one basis ("ARTIST"), so the ~N tails run up to the file
// count: the worst case for alias numbering.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk/posix_disk.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start)
      .count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool populate(const std::string& dir, int numFiles) {
  char name[64];
  for (int i = 0; i < numFiles; ++i) {
    std::snprintf(name, sizeof name, "/Artist Name - %05d Some Title.mp3", i);
    int fd = ::open((dir + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

struct Round {
  double listMicros = 0;   // openDir and reading every entry
  double openMicros = 0;   // resolving and opening every file, per file
  double totalMicros = 0;  // both, per file
};

Round runRound(const std::string& dir, int numFiles) {
  Round round;
  PosixDisk disk(dir);  // a fresh disk: no table cached yet
  Clock::time_point start = Clock::now();
  std::vector<std::string> names;
  std::unique_ptr<DirListing> listing = disk.openDir(".");
  char name[kDosNameSize];
  while (listing && listing->next(name)) {
    if (name[0] != '.') names.push_back(name);
  }
  round.listMicros = microsSince(start);
  if (static_cast<int>(names.size()) != numFiles) {
    std::fprintf(stderr, "listed %zu of %d files\n", names.size(), numFiles);
    std::exit(1);
  }
  Clock::time_point opening = Clock::now();
  for (const std::string& dosName : names) {
    std::unique_ptr<File> file = disk.open(dosName.c_str(), OpenMode::kRead);
    if (!file) {
      std::fprintf(stderr, "cannot open %s\n", dosName.c_str());
      std::exit(1);
    }
    file->close();
  }
  round.openMicros = microsSince(opening) / numFiles;
  round.totalMicros = microsSince(start) / numFiles;
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  int numRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int sizes[] = {1000, 10000, 30000};
  std::vector<std::unique_ptr<ScopedTempDir>> dirs;
  for (int size : sizes) {
    dirs.push_back(std::make_unique<ScopedTempDir>());
    if (dirs.back()->path().empty() || !populate(dirs.back()->path(), size)) {
      std::fprintf(stderr, "cannot make %d files\n", size);
      return 1;
    }
  }
  // A table read within a clock tick of a directory's last change is not
  // trusted again; wait out the longest tick (FAT's two seconds), as a
  // directory in real use would have.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));

  std::printf(
      "median of %d rounds, each on a fresh disk (table built "
      "cold)\n\n",
      numRounds);
  std::printf("%8s %12s %18s %18s\n", "files", "list (ms)", "resolve+open/file",
              "list+open/file");
  for (size_t s = 0; s < std::size(sizes); ++s) {
    std::vector<double> list, open, total;
    for (int r = 0; r < numRounds; ++r) {
      Round round = runRound(dirs[s]->path(), sizes[s]);
      list.push_back(round.listMicros / 1000);
      open.push_back(round.openMicros);
      total.push_back(round.totalMicros);
    }
    std::printf("%8d %12.2f %15.2f us %15.2f us\n", sizes[s], median(list),
                median(open), median(total));
  }

  // Straight after a change the table is read again per lookup until the
  // directory's clock has ticked on: a bounded cost, shown here once.
  std::printf("\njust after a change to the directory (one round)\n");
  for (size_t s = 0; s < std::size(sizes); ++s) {
    std::string marker = dirs[s]->file("changed");
    int fd = ::open(marker.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    Round round = runRound(dirs[s]->path(), sizes[s] + 1);
    std::printf("%8d %12.2f %15.2f us %15.2f us\n", sizes[s],
                round.listMicros / 1000, round.openMicros, round.totalMicros);
  }
  return 0;
}
