#include "platform/dos/dos_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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
