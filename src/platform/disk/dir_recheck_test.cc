#include "platform/disk/dir_recheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/testing/scoped_temp_dir.h"
#include "support/files.h"

namespace {

// "name" a file, "/name" a directory, ">name" a link to nowhere; a change
// also "-name" removed.
void makeStep(const ScopedTempDir& tmp, const std::string& step) {
  const std::string name = step.substr(1);
  switch (step[0]) {
    case '+':
      writeFile(tmp.file(name), "x");
      break;
    case '/':
      ASSERT_EQ(mkdir(tmp.file(name).c_str(), 0755), 0);
      break;
    case '>':
      ASSERT_EQ(symlink("nowhere", tmp.file(name).c_str()), 0);
      break;
    case '-':
      ASSERT_EQ(remove(tmp.file(name).c_str()), 0) << name;
      break;
    default:
      FAIL() << step;
  }
}

LookUpHost lookUpIn(const std::string& dir, int* numLookUps) {
  return [dir, numLookUps](std::string_view name, bool* isDir) {
    ++*numLookUps;
    const std::string path = dir + "/" + std::string(name);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      return errno == ENOENT ? HostLook::kMissing : HostLook::kUnsure;
    }
    *isDir = S_ISDIR(st.st_mode) ||
             (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0 &&
              S_ISDIR(st.st_mode));
    return HostLook::kThere;
  };
}

struct Case {
  const char* what;
  std::vector<std::string> change;
  const char* level;
  // The host name the recheck must give, "" when it must say the level
  // names nothing, nullptr when it must leave the answer to a listing.
  const char* names;
};

// Before each change: "a b.c" is AB~1.C, the directory "q x" is QX~1,
// "1234567 8.123" is 123456~1.123, and "t.$" is missing. Every answer a recheck
// gives is compared with what a new listing (the old table its previous one)
// finds.
TEST(DirRecheck, AnswersOnlyWhatANewListingWouldSay) {
  const std::vector<Case> cases = {
      {"an alias, others changed", {"+other"}, "AB~1.C", "a b.c"},
      {"an alias in another case", {"+other"}, "Qx~1", "q x"},
      {"a name in no case there", {"+other", "-other"}, "t.$", ""},
      {"a host name spells the alias", {"+ab~1.C"}, "AB~1.C", nullptr},
      {"the alias itself made", {"+AB~1.C"}, "AB~1.C", nullptr},
      {"the alias's entry gone, another takes it",
       {"-a b.c", "+a  b.c"},
       "AB~1.C",
       nullptr},
      {"the alias's entry a directory now",
       {"-a b.c", "/a b.c"},
       "AB~1.C",
       "a b.c"},
      {"a directory now, its alias too long for one",
       {"-1234567 8.123", "/1234567 8.123"},
       "123456~1.123",
       nullptr},
      {"a file made under the level in another case", {"+T.$"}, "t.$", nullptr},
      {"a link to nowhere made under the level", {">t.$"}, "t.$", nullptr},
      {"a directory made under the level", {"/T.$"}, "t.$", nullptr},
      {"a new alias that no entry held", {"+a b.e"}, "AB~1.E", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir tmp;
    for (const char* step : {"+a b.c", "/q x", "+1234567 8.123"}) {
      makeStep(tmp, step);
    }
    std::shared_ptr<const DirTable> before = DirTable::build(tmp.path());
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->find("AB~1.C"), before->findHost("a b.c"));
    ASSERT_EQ(before->find("QX~1"), before->findHost("q x"));
    ASSERT_EQ(before->find("123456~1.123"), before->findHost("1234567 8.123"));
    for (const std::string& step : c.change) makeStep(tmp, step);

    int numLookUps = 0;
    std::string host;
    bool isDir = false;
    const Recheck said = recheckLevel(
        *before, c.level, lookUpIn(tmp.path(), &numLookUps), &host, &isDir);
    std::shared_ptr<const DirTable> now =
        DirTable::build(tmp.path(), before.get());
    const DirEntry* listed = now->find(c.level);
    if (c.names == nullptr) {
      EXPECT_EQ(said, Recheck::kUnknown);
    } else if (*c.names == '\0') {
      EXPECT_EQ(said, Recheck::kAbsent);
      EXPECT_EQ(listed, nullptr);  // the case's own premise
    } else {
      EXPECT_EQ(said, Recheck::kFound);
      EXPECT_EQ(host, c.names);
      ASSERT_NE(listed, nullptr);
      EXPECT_EQ(listed->host(), c.names);
      EXPECT_EQ(isDir, listed->isDir);
    }
    EXPECT_GT(numLookUps, 0);
  }
}

// Whether an entry keeps its 8.3 name, against a new listing; kept: the
// entries the recheck must be able to tell keep theirs.
TEST(DirRecheck, AnEntryKeepsItsNameExactlyWhenANewListingGivesItTheSame) {
  struct NameCase {
    const char* what;
    std::vector<std::string> change;
    std::vector<std::string> kept;
  };
  const std::vector<NameCase> cases = {
      {"others made and removed",
       {"+other", "-readme"},
       {"1234567 8.123", "a b.c", "q x"}},
      // Its own name stays its own: the newcomer gets an alias.
      {"a twin of a plain name",
       {"+README"},
       {"1234567 8.123", "a b.c", "q x", "readme"}},
      {"a host name spells an alias",
       {"/qx~1"},
       {"1234567 8.123", "a b.c", "readme"}},
      {"an alias's basis used again",
       {"+a  b.c", "+a b.d"},
       {"1234567 8.123", "a b.c", "q x", "readme"}},
      // A directory's name has at most 8 characters.
      {"files made directories",
       {"-a b.c", "/a b.c", "-1234567 8.123", "/1234567 8.123"},
       {"a b.c", "q x", "readme"}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir tmp;
    for (const char* step : {"+a b.c", "/q x", "+readme", "+1234567 8.123"}) {
      makeStep(tmp, step);
    }
    std::shared_ptr<const DirTable> before = DirTable::build(tmp.path());
    ASSERT_NE(before, nullptr);
    for (const std::string& step : c.change) makeStep(tmp, step);
    std::shared_ptr<const DirTable> now =
        DirTable::build(tmp.path(), before.get());
    int numLookUps = 0;
    std::vector<std::string> kept;
    for (const DirEntry& entry : before->entries()) {
      const DirEntry* listed = now->findHost(entry.host());
      if (listed == nullptr) continue;
      if (keepsDosName(*before, entry, listed->isDir,
                       lookUpIn(tmp.path(), &numLookUps))) {
        EXPECT_EQ(listed->dos(), entry.dos()) << entry.host();
        kept.emplace_back(entry.host());
      }
    }
    EXPECT_EQ(kept, c.kept);
  }
}

// A first listing's 8.3 name for an entry, told without the listing only
// where it is the entry's own host name; checked against the listing.
TEST(DirRecheck, AnOwnNameAtAFirstListingIsToldOnlyWhereTheListingGivesIt) {
  struct OwnCase {
    std::vector<std::string> entries;
    const char* level;
    bool told;
  };
  const std::vector<OwnCase> cases = {
      {{"/tmp", "+other"}, "tmp", true},
      {{"/tmp", "/TMP"}, "tmp", false},  // "TMP" sorts first and takes it
      {{"/tmp", "+tMp"}, "tmp", false},
      {{"/tmp", "/TMP"}, "TMP", true},
      {{"/Tmp", "/tmp", "/tMP"}, "Tmp", true},
      {{"/LIB"}, "LIB", true},  // nothing sorts before capitals
      {{"/abcdefgh.ij"}, "abcdefgh.ij", false},  // too long for a directory
      {{"+abcdefgh.ij"}, "abcdefgh.ij", false},  // 2^10 spellings: a listing
      {{"+ab.c"}, "ab.c", true},
      {{"/qxp.kesuKz"}, "qxp.kesuKz", false},  // no 8.3 name
  };
  for (const OwnCase& c : cases) {
    SCOPED_TRACE(c.level);
    ScopedTempDir tmp;
    for (const std::string& step : c.entries) makeStep(tmp, step);
    int numLookUps = 0;
    bool isDir = false;
    ASSERT_EQ(lookUpIn(tmp.path(), &numLookUps)(c.level, &isDir),
              HostLook::kThere);
    EXPECT_EQ(keepsOwnNameAtFirstListing(c.level, isDir,
                                         lookUpIn(tmp.path(), &numLookUps)),
              c.told);
    std::shared_ptr<const DirTable> listed = DirTable::build(tmp.path());
    ASSERT_NE(listed, nullptr);
    if (c.told) {
      EXPECT_EQ(listed->findHost(c.level)->dos(), c.level);
    }
  }
}

}  // namespace
