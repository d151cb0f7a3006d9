// The least work that cataloguing a folder of MP3 files can take: list the
// folder and its immediate subfolders, and for every *.mp3 file open it,
// take its size and time, read its last 128 bytes and its first 4 KiB, append
// 158 bytes to an output file, close it. Nothing is decoded or searched.
//
//   floor DIR OUTFILE
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool isMp3(const char* name) {
  size_t n = std::strlen(name);
  return n > 4 && strcasecmp(name + n - 4, ".mp3") == 0;
}

long probeDir(const std::string& dir, FILE* out, bool recurse) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  long count = 0;
  char record[158];
  unsigned char head[4096];
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string path = dir + "/" + e->d_name;
    if (e->d_type == DT_DIR) {
      if (recurse) count += probeDir(path, out, false);
      continue;
    }
    if (e->d_type != DT_REG || !isMp3(e->d_name)) continue;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    struct stat st;
    fstat(fd, &st);
    std::memset(record, 0, sizeof record);
    std::memcpy(record, e->d_name, strnlen(e->d_name, 12));
    std::memcpy(record + 15, &st.st_size, 4);
    if (st.st_size >= 128) pread(fd, record + 19, 128, st.st_size - 128);
    ssize_t got = pread(fd, head, sizeof head, 0);
    if (got >= 4) std::memcpy(record + 151, head + 1, 3);
    std::memcpy(record + 154, &st.st_mtime, 4);
    fwrite(record, 1, sizeof record, out);
    close(fd);
    ++count;
  }
  closedir(d);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor DIR OUTFILE\n");
    return 2;
  }
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  long count = probeDir(argv[1], out, true);
  std::fclose(out);
  std::printf("%ld files\n", count);
  return 0;
}
