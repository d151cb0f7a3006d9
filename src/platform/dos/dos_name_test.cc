#include "platform/dos/dos_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct NameCase {
  const char* host;
  bool isDir;
  const char* dos;
  const char* previous = "";
};

// Runs makeDosNames over one directory holding every row's entry.
void expectDosNames(std::vector<NameCase> rows) {
  std::sort(rows.begin(), rows.end(), [](const NameCase& a, const NameCase& b) {
    return hostNameLess(a.host, b.host);
  });
  std::vector<HostEntry> entries;
  for (const NameCase& row : rows) {
    entries.push_back({row.host, row.isDir, row.previous});
  }
  std::vector<DosName> names = makeDosNames(entries);
  ASSERT_EQ(names.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].host);
    EXPECT_EQ(names[i].view(), rows[i].dos);
  }
}

TEST(MakeDosNames, KeepsValidNamesAndAliasesTheRest) {
  expectDosNames({
      {"song.mp3", false, "song.mp3"},        // valid, lower case kept
      {"TRACK01.MP3", false, "TRACK01.MP3"},  // valid, upper case kept
      {"Mixed.Mp3", false, "Mixed.Mp3"},
      {"A.MP3", false, "A.MP3"},               // the first case twin keeps it
      {"a.mp3", false, "A~1.MP3"},             // the second is aliased
      {"My Song.mp3", false, "MYSONG~1.MP3"},  // blanks dropped
      {"   .wav", false, "WAV~1"},             // blanks, then a leading dot
      {".hidden", false, "HIDDEN~1"},          // leading dot dropped
      {"..two.txt", false, "TWO~1.TXT"},
      {"a.b.c.mp3", false, "ABC~1.MP3"},    // basis from before the last dot
      {"what?.mp3", false, "WHAT_~1.MP3"},  // illegal characters become _
      {"x+y=z.mp3", false, "X_Y_Z~1.MP3"},
      {"caf\xc3\xa9.mp3", false, "CAF__~1.MP3"},  // bytes above 0x7F too
      {"Verylongname.mp3", false, "VERYLO~1.MP3"},
      {"Verylongname2.mp3", false, "VERYLO~2.MP3"},
      {"song.flac", false, "SONG~1.FLA"},  // long extension cut to three
      {"noext.", false, "NOEXT~1"},
      {"Music Collection", true, "MUSICC~1"},
      {"Archive.2001", true, "ARCHIV~1"},  // no room left for ".200"
      {"MUSIC.OLD", true, "MUSIC~1"},      // valid, but 9 characters
      {"ABC.TXT", true, "ABC.TXT"},        // a directory that fits
      {"a b.c", true, "AB~1.C"},           // an extension that still fits
  });
}

TEST(MakeDosNames, NumbersTailsInHostOrderAroundTakenNames) {
  expectDosNames({
      // Host order: "... 1", "... 2", "Long File Name.mp3", "longfi~1.mp3".
      {"Long File Name.mp3", false, "LONGFI~4.MP3"},
      {"longfi~1.mp3", false, "longfi~1.mp3"},  // a real name wins over ~1
      {"Long File Name 2.mp3", false, "LONGFI~3.MP3"},
      {"Long File Name 1.mp3", false, "LONGFI~2.MP3"},
  });
}

TEST(MakeDosNames, ShortensTheBasisForLongerTails) {
  std::vector<NameCase> rows;
  std::vector<std::string> hosts;
  for (int k = 1; k <= 11; ++k) {
    hosts.push_back("Collision " + std::to_string(k) + ".mp3");
  }
  // Host order: 1, 10, 11, 2, ..., 9; the tenth, "8", needs ~10.
  const char* expected[] = {"COLLIS~1.MP3", "COLLIS~2.MP3", "COLLIS~3.MP3",
                            "COLLIS~4.MP3", "COLLIS~5.MP3", "COLLIS~6.MP3",
                            "COLLIS~7.MP3", "COLLIS~8.MP3", "COLLIS~9.MP3",
                            "COLLI~10.MP3", "COLLI~11.MP3"};
  std::sort(hosts.begin(), hosts.end(),
            [](const std::string& a, const std::string& b) {
              return hostNameLess(a, b);
            });
  for (size_t i = 0; i < hosts.size(); ++i) {
    rows.push_back({hosts[i].c_str(), false, expected[i]});
  }
  expectDosNames(rows);
}

TEST(MakeDosNames, NamesHandedOutBeforeStayWithTheirEntries) {
  expectDosNames({
      {"Long Name 0.mp3", false, "LONGNA~2.MP3"},  // new, sorts first
      {"Long Name 1.mp3", false, "LONGNA~1.MP3", "LONGNA~1.MP3"},
      {"A.MP3", false, "A~1.MP3"},  // new case twin
      {"a.mp3", false, "a.mp3", "a.mp3"},
      {"songna~1.mp3", false, "songna~1.mp3"},  // new, a real name
      {"Song Name.mp3", false, "SONGNA~2.MP3", "SONGNA~1.MP3"},
      {"Dir Name", true, "DIRNAM~1", "DIRNAME.TXT"},  // too long: ignored
  });
}

TEST(MakeDosNames, SameNamesWhateverOrderTheHostGivesThem) {
  std::vector<std::string> hosts = {"b b.mp3",  "B B.mp3",  "a.mp3", "A.MP3",
                                    "bb~1.mp3", "b  b.MP3", "c.d.e", ".c.d.e"};
  auto namesFor = [](std::vector<std::string> order) {
    std::sort(order.begin(), order.end(),
              [](const std::string& a, const std::string& b) {
                return hostNameLess(a, b);
              });
    std::vector<HostEntry> entries;
    for (const std::string& host : order) entries.push_back({host, false, ""});
    std::vector<DosName> names = makeDosNames(entries);
    std::vector<std::string> pairs;
    for (size_t i = 0; i < order.size(); ++i) {
      pairs.push_back(order[i] + " -> " + std::string(names[i].view()));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  };
  std::vector<std::string> first = namesFor(hosts);
  std::mt19937 shuffle(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(hosts.begin(), hosts.end(), shuffle);
    EXPECT_EQ(namesFor(hosts), first);
  }
  // And every name is unique without regard to case.
  std::vector<std::string> folded;
  for (const std::string& pair : first) {
    folded.push_back(foldDosName(pair.substr(pair.find(" -> ") + 4)));
  }
  std::sort(folded.begin(), folded.end());
  EXPECT_EQ(std::adjacent_find(folded.begin(), folded.end()), folded.end());
}

// The entries (indexes into a sorted directory) whose names can bear on a
// name beginning with `head`: every entry sharing a head with the set, until
// no more join.
std::vector<size_t> kinOf(const std::vector<HostEntry>& entries, char head) {
  std::vector<bool> kin(256), member(entries.size());
  kin[static_cast<unsigned char>(head)] = true;
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto h = static_cast<unsigned char>(dosNameHead(entries[i].name));
      const auto p = static_cast<unsigned char>(
          entries[i].previous.empty() ? h : dosNameHead(entries[i].previous));
      if (member[i] || !(kin[h] || kin[p])) continue;
      member[i] = true;
      grew = grew || !kin[h] || !kin[p];
      kin[h] = kin[p] = true;
    }
  }
  std::vector<size_t> members;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (member[i]) members.push_back(i);
  }
  return members;
}

// Names every set of kin apart, as a table does for one lookup, and checks
// each name against the names of the whole directory; and that every name
// begins with its entry's head.
void expectKinNamedAsAmongAll(const std::vector<HostEntry>& entries) {
  const std::vector<DosName> all = makeDosNames(entries);
  std::vector<char> heads;
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(std::string(entries[i].name) + " -> " +
                 std::string(all[i].view()));
    const char first = foldDosName(all[i].view())[0];
    const bool byPrevious = !entries[i].previous.empty() &&
                            first == dosNameHead(entries[i].previous);
    EXPECT_TRUE(first == dosNameHead(entries[i].name) || byPrevious);
    heads.push_back(dosNameHead(entries[i].name));
  }
  std::sort(heads.begin(), heads.end());
  heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
  for (char head : heads) {
    const std::vector<size_t> members = kinOf(entries, head);
    std::vector<HostEntry> apart;
    for (size_t i : members) apart.push_back(entries[i]);
    const std::vector<DosName> names = makeDosNames(apart);
    for (size_t k = 0; k < members.size(); ++k) {
      ASSERT_EQ(names[k].view(), all[members[k]].view())
          << entries[members[k]].name << " named with head " << head;
    }
  }
}

std::vector<HostEntry> sortedEntries(std::vector<NameCase>& rows) {
  std::sort(rows.begin(), rows.end(), [](const NameCase& a, const NameCase& b) {
    return hostNameLess(a.host, b.host);
  });
  std::vector<HostEntry> entries;
  for (const NameCase& row : rows) {
    entries.push_back({row.host, row.isDir, row.previous});
  }
  return entries;
}

TEST(DosNameHead, IsTheFirstCharacterOfEveryAlias) {
  const std::pair<const char*, char> cases[] = {
      {"qxp.ETGhDz", 'Q'},
      {"QXP~1", 'Q'},
      {".profile", 'P'},
      {"  .a b", 'A'},
      {"...", '_'},
      {"+plus", '_'},
      {"\xc3\xa9t\xc3\xa9", '_'},
      {"_under", '_'},
      {"~tmp", '~'},
      {"9lives", '9'},
      {"a.", 'A'},
  };
  for (const auto& [name, head] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dosNameHead(name), head);
  }
}

// A directory such as /tmp: many runs' work directories share a basis, with
// a real name that looks like their alias, names that only fold to it, and
// neighbours of other heads; some names handed out before.
TEST(DosNameHead, NamesOfOneHeadAreMadeAsAmongAll) {
  std::vector<NameCase> rows = {
      {"qxp.ETGhDz", true, ""},
      {"qxp.abcdef", true, ""},
      {"qxp.AbCdEf", true, ""},
      {"qxp.x1", true, ""},
      {"QXP~1", false, ""},
      {"qxp~2", true, ""},
      {"qxp.ETG", false, ""},
      {"Qxp.etgh", false, ""},
      {".qxp.hidden", true, ""},
      {" qxp", false, ""},
      {"+qxp", false, ""},
      {"_qxp", false, ""},
      {"qxpqxpqxpqxp.long", false, ""},
      {"q", false, ""},
      {"Q.", true, ""},
      {"quavrix-main", false, ""},
      {"tmp", true, ""},
      {"TMP", true, ""},
      {"systemd-private-1", true, ""},
      {"s2h8dot3", true, ""},
      {"qxp.old", true, "QXP~4"},
      {"qxp.older", true, "QXP~3"},
      // Not a name a table hands out, but one that joins two heads: its
      // neighbours of either head must be named with it.
      {"Alpha Beta", false, "QXP~2"},
      {"Alpha Gamma", false, ""},
      {"alphab~1", false, ""},
  };
  std::vector<std::string> runs;
  for (int i = 0; i < 14; ++i) runs.push_back("qxp.run" + std::to_string(i));
  for (const std::string& run : runs) rows.push_back({run.c_str(), true, ""});
  std::vector<HostEntry> entries = sortedEntries(rows);
  expectKinNamedAsAmongAll(entries);
  // Some tails passed ~9.
  const std::vector<DosName> all = makeDosNames(entries);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const DosName& name) {
    return name.view().substr(0, 6) == "QXP~10";
  }));
}

// Random directories of names from a few pieces, so that bases, tails, case
// twins, dots and blanks collide; then the same directories changed, with
// the names handed out before.
TEST(DosNameHead, RandomDirectoriesNamedByHeadAsWhole) {
  const std::vector<std::string> pieces = {
      "a", "A", "b", "q",   "Q",    "x",  ".",  " ", "~",        "~1",
      "1", "+", "_", "mp3", ".MP3", "..", "qx", "p", "\xc3\xa9", "long "};
  std::mt19937 random(30);
  for (int round = 0; round < 3000; ++round) {
    std::set<std::string> names;
    const size_t size = 1 + random() % 60;
    while (names.size() < size) {
      std::string name;
      for (int n = 1 + random() % 6; n > 0; --n) {
        name += pieces[random() % pieces.size()];
      }
      if (name != "." && name != "..") names.insert(name);
    }
    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), hostNameLess);
    std::vector<HostEntry> entries;
    for (const std::string& name : sorted) {
      entries.push_back({name, random() % 4 == 0, ""});
    }
    SCOPED_TRACE(round);
    expectKinNamedAsAmongAll(entries);
    // Some gone, some new; those left keep what they were given.
    const std::vector<DosName> given = makeDosNames(entries);
    std::vector<std::string> later;
    std::vector<std::string> previous;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (random() % 3 == 0) continue;
      later.push_back(sorted[i]);
      previous.emplace_back(given[i].view());
    }
    for (int n = random() % 10; n > 0; --n) {
      std::string name;
      for (int k = 1 + random() % 6; k > 0; --k) {
        name += pieces[random() % pieces.size()];
      }
      if (name == "." || name == ".." ||
          std::find(later.begin(), later.end(), name) != later.end()) {
        continue;
      }
      later.push_back(name);
      previous.emplace_back();
    }
    std::vector<size_t> order(later.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return hostNameLess(later[a], later[b]);
    });
    std::vector<HostEntry> changed;
    for (size_t i : order) {
      changed.push_back({later[i], random() % 4 == 0, previous[i]});
    }
    expectKinNamedAsAmongAll(changed);
  }
}

TEST(HostNameLess, FoldsLettersThenComparesBytes) {
  const char* sorted[] = {"01 intro.mp3", "02 Song.mp3", "_x",     "A.MP3",
                          "a.mp3",        "apple",       "Banana", "banana2"};
  for (size_t i = 0; i + 1 < std::size(sorted); ++i) {
    SCOPED_TRACE(sorted[i]);
    EXPECT_TRUE(hostNameLess(sorted[i], sorted[i + 1]));
    EXPECT_FALSE(hostNameLess(sorted[i + 1], sorted[i]));
  }
}

}  // namespace
