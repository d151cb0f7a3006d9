#include "platform/disk/linux_dir_parts.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/disk/dir_table.h"
#include "platform/dos/dos_name.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

using Item =
    std::tuple<std::string, bool, bool, bool>;  // name, dir, file, link

// What a whole listing of dir holds, each entry's kind told by lstat and stat.
std::multiset<Item> listedWhole(const std::string& dir) {
  std::multiset<Item> items;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat own, target;
    const std::string path = dir + "/" + name;
    lstat(path.c_str(), &own);
    const bool isDir =
        stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    items.emplace(name, isDir, S_ISREG(own.st_mode), S_ISLNK(own.st_mode));
  }
  if (d) closedir(d);
  return items;
}

bool isHashedExt4(int fd) {
  struct statfs fs;
  int flags = 0;
  return fstatfs(fd, &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC &&
         ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INDEX_FL);
}

// Names of many heads, long enough that a few thousand fill a directory of
// a few hundred KiB, with runs that share their first characters (aliases
// with long tails), case twins, and valid 8.3 names that look like aliases.
std::vector<std::string> songNames(size_t count) {
  std::mt19937 random(11);
  const std::string heads = "AbcDEfGhiJKlMnoPqRsTuvwXYz019_ .[";
  std::set<std::string> names = {"SAMETI~1.MP3", "sameti~2.mp3", "Same.mp3",
                                 "SAME.MP3", "same.mp3"};
  while (names.size() < count) {
    std::string name(1, heads[random() % heads.size()]);
    if (random() % 3 == 0) {
      name = "Same Title Again, take " + std::to_string(random() % 400);
    } else {
      for (int n = 20 + random() % 40; n > 0; --n) {
        name += static_cast<char>('a' + random() % 26);
      }
    }
    name += random() % 2 ? ".mp3" : ".MP3";
    if (name.find_first_not_of(". ") != std::string::npos) names.insert(name);
  }
  return {names.begin(), names.end()};
}

TEST(DirParts, EveryEntryOnceInAnyNumberOfParts) {
  ScopedTempDir tmp;
  for (const std::string& name : songNames(1200)) {
    std::ofstream(tmp.file(name)) << "x";
  }
  ASSERT_EQ(mkdir(tmp.file("Sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("Sub", tmp.file("link to sub").c_str()), 0);
  ASSERT_EQ(symlink("Same.mp3", tmp.file("link.mp3").c_str()), 0);
  const std::multiset<Item> whole = listedWhole(tmp.path());
  const int fd = open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  const bool hashed = isHashedExt4(fd) && sizeof(off_t) == 8;
  // Up to 16 parts of about 75 entries each must list in parts where the
  // directory is hashed; 256 parts of about 5 leave some parts empty, whose
  // first entry read is another part's: listed so or given up, never twice.
  for (unsigned numParts : {2u, 3u, 6u, 16u, 256u}) {
    SCOPED_TRACE(numParts);
    HostListing listing;
    const bool listed = listInParts(fd, numParts, st.st_size, &listing);
    if (hashed && numParts <= 16) {
      EXPECT_TRUE(listed);
    }
    if (!listed) {
      EXPECT_EQ(listing.size(), 0u);
      continue;
    }
    std::multiset<Item> items;
    for (size_t i = 0; i < listing.size(); ++i) {
      const HostListing::Item item = listing.at(i);
      items.emplace(std::string(item.name), item.isDir, item.isFile,
                    item.isLink);
    }
    EXPECT_EQ(items, whole);
  }
  close(fd);
}

// A directory big enough to be listed in parts: the table a whole listing
// named in one go would give.
TEST(DirParts, ABigTableIsTheWholeListingNamedAsOne) {
  ScopedTempDir tmp;
  for (const std::string& name : songNames(4500)) {
    std::ofstream(tmp.file(name)) << "x";
  }
  std::vector<std::string> hosts;
  for (const Item& item : listedWhole(tmp.path())) {
    hosts.push_back(std::get<0>(item));
  }
  std::sort(hosts.begin(), hosts.end(), hostNameLess);
  std::vector<HostEntry> entries;
  for (const std::string& host : hosts) entries.push_back({host, false, {}});
  const std::vector<DosName> names = makeDosNames(entries);

  std::shared_ptr<const DirTable> table = DirTable::build(tmp.path());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->entries().size(), hosts.size());
  for (size_t i = 0; i < hosts.size(); ++i) {
    ASSERT_EQ(table->entries()[i].host(), hosts[i]) << "at " << i;
    ASSERT_EQ(table->entries()[i].dos(), names[i].view()) << hosts[i];
  }
}

}  // namespace
