#include "platform/disk/dir_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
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
  const auto expect = [](const DirEntry* entry, const Case& c, int how) {
    if (c.host == nullptr) {
      EXPECT_EQ(entry, nullptr) << how;
    } else {
      ASSERT_NE(entry, nullptr) << how;
      EXPECT_EQ(entry->host(), c.host) << how;
    }
  };
  // Each as a new table's first lookup, which reads the entries in order,
  // and as one of many, which the table's indexes answer (levels that
  // differ, as the same level asked again is answered as it was before).
  for (int i = 0; i < 100; ++i) table->find("none " + std::to_string(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    for (int first : {1, 0}) {
      std::shared_ptr<const DirTable> asked =
          first ? DirTable::build(tmp.path()) : table;
      expect(asked->find(c.level), c, first);
    }
  }
  // The same levels asked again and again, in turn, of one table: the
  // answers kept for the last few levels are the answers for those levels.
  std::shared_ptr<const DirTable> again = DirTable::build(tmp.path());
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].level);
      expect(again->find(cases[i].level), cases[i], round);
      expect(again->find(cases[i].level), cases[i], round);
      if (i > 0) expect(again->find(cases[i - 1].level), cases[i - 1], round);
    }
  }
  EXPECT_TRUE(table->find("sub dir")->isDir);
  EXPECT_FALSE(table->find("sub dir")->isFile);
  EXPECT_TRUE(table->find("Twin.mp3")->isFile);
}

// A table makes the 8.3 names a lookup needs, those whose names can meet
// the level's, and no others: a busy directory such as /tmp is asked about
// one entry. Every answer, and every name made later, is that of a table
// named whole, and so is every name a later listing carries over from it.
TEST(DirTable, NamesMadeForOneLookupAreThoseOfTheWholeTable) {
  ScopedTempDir tmp;
  std::vector<std::string> dirs = {"qxp.ETGhDz", "qxp.abcdef", "qxp~2",
                                   "tmp",        "TMP",        "s2h8dot3",
                                   ".qxp.hidden"};
  for (int i = 0; i < 12; ++i) dirs.push_back("qxp.run" + std::to_string(i));
  std::vector<std::string> files = {"QXP~1", "+plus", "_under", "longna~1.mp3",
                                    "Qxp.etgh"};
  for (int i = 1; i <= 11; ++i) {
    files.push_back("Long Name " + std::to_string(i) + ".mp3");
  }
  for (const std::string& dir : dirs) {
    ASSERT_EQ(mkdir(tmp.file(dir).c_str(), 0755), 0);
  }
  for (const std::string& file : files) std::ofstream(tmp.file(file)) << "x";
  std::shared_ptr<const DirTable> whole = DirTable::build(tmp.path());
  ASSERT_NE(whole, nullptr);
  std::vector<std::string> levels = {"QXP~99", "nothere", "LONGNA~12.MP3"};
  for (const DirEntry& entry : whole->entries()) {
    std::string upper(entry.host());
    for (char& c : upper) c = static_cast<char>(toupper(c));
    std::string lower(entry.dos());
    for (char& c : lower) c = static_cast<char>(tolower(c));
    levels.insert(levels.end(), {std::string(entry.host()), upper,
                                 std::string(entry.dos()), lower});
  }
  const auto same = [](const DirEntry* a, const DirEntry* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->host() == b->host() && a->dos() == b->dos();
  };
  // Each as a fresh table's first lookup, then all in turn of one table.
  std::shared_ptr<const DirTable> asked = DirTable::build(tmp.path());
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    std::shared_ptr<const DirTable> fresh = DirTable::build(tmp.path());
    EXPECT_TRUE(same(fresh->find(level), whole->find(level)));
    fresh = DirTable::build(tmp.path());
    EXPECT_TRUE(same(fresh->findHost(level), whole->findHost(level)));
    EXPECT_TRUE(same(asked->find(level), whole->find(level)));
  }
  const auto namesOf = [](const DirTable& table) {
    std::vector<std::string> names;
    for (const DirEntry& entry : table.entries()) {
      names.push_back(std::string(entry.host()) + " " +
                      std::string(entry.dos()));
    }
    return names;
  };
  std::shared_ptr<const DirTable> once = DirTable::build(tmp.path());
  EXPECT_NE(once->find("QXP~1"), nullptr);
  std::shared_ptr<const DirTable> partly = DirTable::build(tmp.path());
  EXPECT_NE(partly->find("QXP~1"), nullptr);
  EXPECT_EQ(namesOf(*once), namesOf(*whole));
  // Changed: names that sort first, one gone. Names handed out stay, made
  // or not when the directory changed.
  ASSERT_EQ(mkdir(tmp.file("qxp.AAA").c_str(), 0755), 0);
  std::ofstream(tmp.file("Long Name 0.mp3")) << "x";
  ASSERT_EQ(rmdir(tmp.file("qxp.abcdef").c_str()), 0);
  std::shared_ptr<const DirTable> fresh = DirTable::build(tmp.path());
  std::shared_ptr<const DirTable> afterPart =
      DirTable::build(tmp.path(), partly.get());
  std::shared_ptr<const DirTable> afterWhole =
      DirTable::build(tmp.path(), whole.get());
  EXPECT_TRUE(same(afterPart->find("qxp.AAA"), afterWhole->find("qxp.AAA")));
  EXPECT_EQ(namesOf(*afterPart), namesOf(*afterWhole));
  EXPECT_NE(namesOf(*afterWhole), namesOf(*fresh));
}

}  // namespace

// The cache's one rule: a table is kept while its directory looks as it did
// and was listed more than a clock tick after its last change; a change by
// another process is seen at the next use.
TEST(DirCache, KeepsATableUntilItsDirectoryChanges) {
  ScopedTempDir tmp;
  std::ofstream(tmp.file("a.mp3")) << "x";
  DirCache cache;
  PlatformError error = PlatformError::kNone;
  ASSERT_NE(cache.get(tmp.path(), &error), nullptr);
  // Past the tick of the directory's last change.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  std::shared_ptr<const DirTable> settled = cache.get(tmp.path(), &error);
  EXPECT_EQ(cache.get(tmp.path(), &error), settled) << "listed again";
  std::ofstream(tmp.file("b.mp3")) << "x";
  std::shared_ptr<const DirTable> changed = cache.get(tmp.path(), &error);
  ASSERT_NE(changed, settled);
  EXPECT_NE(changed->findHost("b.mp3"), nullptr);
  // A change of our own is told, and listed again whatever the times say.
  cache.forget(tmp.path());
  EXPECT_NE(cache.get(tmp.path(), &error), changed);
  EXPECT_EQ(cache.get(tmp.path() + "/gone", &error), nullptr);
  EXPECT_EQ(error, PlatformError::kNotFound);
}

// A listing made ahead on a helper is taken only while the directory still
// holds what it listed: a change made since is seen, and so is one of our
// own told by forget(); a directory that cannot be listed says why.
TEST(DirCache, AListingAheadIsTheDirectoryAsItIsWhenAskedFor) {
  ScopedTempDir tmp;
  std::ofstream(tmp.file("a.mp3")) << "x";
  DirCache cache;
  PlatformError error = PlatformError::kNone;
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  cache.listAhead(tmp.path());
  std::shared_ptr<const DirTable> ahead = cache.get(tmp.path(), &error);
  ASSERT_NE(ahead, nullptr);
  EXPECT_NE(ahead->findHost("a.mp3"), nullptr);
  EXPECT_EQ(cache.get(tmp.path(), &error), ahead) << "listed again";

  cache.forget(tmp.path());
  cache.listAhead(tmp.path());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ofstream(tmp.file("b.mp3")) << "x";
  std::shared_ptr<const DirTable> changed = cache.get(tmp.path(), &error);
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(changed->findHost("b.mp3"), nullptr);

  cache.listAhead(tmp.path());
  std::ofstream(tmp.file("c.mp3")) << "x";
  cache.forget(tmp.path());
  std::shared_ptr<const DirTable> told = cache.get(tmp.path(), &error);
  ASSERT_NE(told, nullptr);
  EXPECT_NE(told->findHost("c.mp3"), nullptr);

  cache.listAhead(tmp.path() + "/gone");
  EXPECT_EQ(cache.get(tmp.path() + "/gone", &error), nullptr);
  EXPECT_EQ(error, PlatformError::kNotFound);
}

// A run lists a few directories ahead at once: each listing is found by its
// own directory once it is done, whichever was asked for last; a directory
// not listed ahead has none, and none on its way.
TEST(DirCache, EachListingAheadIsFoundByItsDirectory) {
  if (ReadAhead::warmWorkers() == 0) GTEST_SKIP() << "no helpers here";
  ScopedTempDir tmp;
  for (const char* dir : {"x", "y", "z"}) {
    ASSERT_EQ(mkdir(tmp.file(dir).c_str(), 0755), 0);
    std::ofstream(tmp.file(std::string(dir) + "/" + dir + ".mp3")) << "x";
  }
  // Past the tick in which a listing of a directory just changed is not
  // trusted, so that get() takes the listing made ahead.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  DirCache cache;
  cache.listAhead(tmp.file("x"));
  cache.listAhead(tmp.file("y"));
  for (const char* dir : {"x", "y"}) {
    SCOPED_TRACE(dir);
    bool pending = true;
    std::shared_ptr<const DirTable> table;
    for (int i = 0; i < 200 && pending; ++i) {
      table = cache.listedAhead(tmp.file(dir), &pending);
      if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->findHost(std::string(dir) + ".mp3"), nullptr);
    EXPECT_EQ(table->entries().size(), 1u);
  }
  bool pending = true;
  EXPECT_EQ(cache.listedAhead(tmp.file("z"), &pending), nullptr);
  EXPECT_FALSE(pending);
  // Left for get() to take: the same table.
  std::shared_ptr<const DirTable> x =
      cache.listedAhead(tmp.file("x"), &pending);
  ASSERT_NE(x, nullptr);
  PlatformError error = PlatformError::kNone;
  EXPECT_EQ(cache.get(tmp.file("x"), &error), x);
}

// Names handed out before a directory's first listing are kept by a listing
// made ahead too; one handed out while that listing was under way sends the
// directory to be listed again, keeping it.
TEST(DirCache, AListingAheadKeepsTheNamesHandedOut) {
  ScopedTempDir tmp;
  ASSERT_EQ(mkdir(tmp.file("pq").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.file("rs").c_str(), 0755), 0);
  // Twins that sort first, which a first listing would give "PQ" and "RS".
  ASSERT_EQ(mkdir(tmp.file("PQ").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.file("RS").c_str(), 0755), 0);
  const auto dosOf = [](const DirTable& table, const char* host) {
    const DirEntry* entry = table.findHost(host);
    return entry ? std::string(entry->dos()) : std::string("(none)");
  };
  DirCache cache;
  PlatformError error = PlatformError::kNone;
  cache.handOut(tmp.path(), "pq");
  cache.listAhead(tmp.path());
  cache.handOut(tmp.path(), "rs");
  std::shared_ptr<const DirTable> table = cache.get(tmp.path(), &error);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(dosOf(*table, "pq"), "pq");
  EXPECT_EQ(dosOf(*table, "rs"), "rs");
  EXPECT_EQ(dosOf(*table, "PQ"), "PQ~1");
  EXPECT_EQ(dosOf(*table, "RS"), "RS~1");
}

// Lookups make the 8.3 names they need and build the table's indexes at
// first use: from several threads at once (a search's read-ahead holds the
// table too), each finds its entries, and one that takes all the entries
// finds each named.
TEST(DirTable, LookupsFromSeveralThreadsAtOnceAgree) {
  // Names of many heads, whose kin are named apart, and of one head, too
  // many to be: that table is made whole at its first lookup.
  for (const int numHeads : {26, 1}) {
    SCOPED_TRACE(numHeads);
    ScopedTempDir tmp;
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
      names.push_back(std::string(1, static_cast<char>('A' + i % numHeads)) +
                      "ong Number " + std::to_string(i) + ".mp3");
      std::ofstream(tmp.file(names.back())) << "x";
    }
    for (int round = 0; round < 20; ++round) {
      std::shared_ptr<const DirTable> table = DirTable::build(tmp.path());
      ASSERT_NE(table, nullptr);
      std::atomic<int> wrong{0};
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
          for (size_t i = t; i < names.size(); i += 2) {
            std::string upper = names[i];
            for (char& c : upper) c = static_cast<char>(toupper(c));
            const DirEntry* byCase = table->find(upper);
            const DirEntry* byDos =
                byCase ? table->find(byCase->dos()) : nullptr;
            if (byCase == nullptr || byCase->host() != names[i] ||
                byDos != byCase) {
              ++wrong;
            }
          }
        });
      }
      threads.emplace_back([&] {
        for (const DirEntry& entry : table->entries()) {
          if (entry.dos().find('~') == std::string_view::npos) ++wrong;
        }
      });
      for (std::thread& thread : threads) thread.join();
      EXPECT_EQ(wrong.load(), 0);
    }
  }
}
