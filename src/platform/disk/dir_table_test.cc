#include "platform/disk/dir_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos_name.h"
#include "platform/testing/scoped_temp_dir.h"

namespace {

std::vector<std::string> hostsOf(const DirTable& table) {
  std::vector<std::string> hosts;
  for (const DirEntry& entry : table.entries())
    hosts.emplace_back(entry.host());
  return hosts;
}

// Names where lowering, byte order and length pull different ways: '_' and
// '[' sit between the cases, '@' and '[' just outside the capitals, twins
// differ in case only, one name is the other's prefix, and bytes above 0x7F
// whose low seven bits spell capitals (a UTF-8 lead byte: 0xC3 of é
// sorts before 0xE2 of €).
TEST(DirTable, EntriesComeInHostNameOrder) {
  ScopedTempDir tmp;
  std::vector<std::string> names = {
      "ab",        "AB",      "Ab",    "a_b",
      "aB c",      "[x].mp3", "Zed",   "a",
      "A.mp3",     "a.mp3",   "a.MP3", "\xc3\xa9t\xc3\xa9.mp3",
      "song 10",   "Song 9",  "song1", "~tmp",
      "a.mp3 copy"};
  // And many that share long prefixes, some beyond 16 bytes, from a few
  // bytes that sort apart.
  std::mt19937 random(7);
  const std::string alphabet = "aAbB_.[ \xc3@Zz\xda\xe2";
  std::set<std::string> more;
  while (more.size() < 600) {
    std::string name = std::string("Same Prefix, Longer Than Sixteen")
                           .substr(0, random() % 32);
    for (int n = 1 + random() % 4; n > 0; --n) {
      name += alphabet[random() % alphabet.size()];
    }
    if (name.find_first_not_of('.') != std::string::npos) more.insert(name);
  }
  names.insert(names.end(), more.begin(), more.end());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) std::ofstream(tmp.file(name)) << "x";
  std::shared_ptr<const DirTable> table = DirTable::build(tmp.path());
  ASSERT_NE(table, nullptr);
  std::sort(names.begin(), names.end(), hostNameLess);
  std::vector<std::string> hosts = hostsOf(*table);
  ASSERT_EQ(hosts.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(hosts[i], names[i]) << "at " << i;
  }
}

TEST(DirTable, FindsExactThenWithoutCaseThenByDosName) {
  ScopedTempDir tmp;
  // The last looks like the alias the one before would get.
  for (const char* name :
       {"Twin.mp3", "twin.mp3", "TWIN.MP3", "Long Name.mp3", "longna~1.mp3"}) {
    std::ofstream(tmp.file(name)) << "x";
  }
  ASSERT_EQ(mkdir(tmp.file("Sub Dir").c_str(), 0755), 0);
  std::shared_ptr<const DirTable> table = DirTable::build(tmp.path());
  ASSERT_NE(table, nullptr);
  struct Case {
    const char* level;
    const char* host;  // nullptr: no entry
  } cases[] = {
      {"twin.mp3", "twin.mp3"},  // exact, though twins sort before it
      {"TWIN.MP3", "TWIN.MP3"},
      {"tWIN.mp3", "TWIN.MP3"},  // no exact match: the first twin in order
      {"long name.MP3", "Long Name.mp3"},
      {"LONGNA~1.MP3", "longna~1.mp3"},
      {"longna~2.mp3", "Long Name.mp3"},
      {"SUBDIR~1", "Sub Dir"},
      {"Twin", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const DirEntry* entry = table->find(c.level);
    if (c.host == nullptr) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->host(), c.host);
    }
  }
  EXPECT_TRUE(table->find("sub dir")->isDir);
  EXPECT_FALSE(table->find("sub dir")->isFile);
  EXPECT_TRUE(table->find("Twin.mp3")->isFile);
}

}  // namespace
