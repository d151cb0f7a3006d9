#include "listing/list_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_check.h"
#include "listing/song_fields.h"
#include "platform/disk/posix_disk.h"
#include "platform/platform.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/scoped_temp_dir.h"
#include "platform/testing/string_output.h"
#include "support/files.h"

namespace {

MusicRecord song(const char* fileName, int16_t subDir, const char* title) {
  MusicRecord r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.fileName, fileName);
  r.subDir = subDir;
  r.sizeMB = 160000;
  std::memcpy(r.id3Data.tagID, "TAG", 3);
  std::strcpy(r.id3Data.mp3Title, title);
  std::strcpy(r.id3Data.mp3Artist, "Band");
  r.myFrame = {0, 0xFB, 0x90, 0};  // 128 kbit/s: 10 seconds
  return r;
}

// A catalogue in `dir` whose base directory is `base` (a DOS path), with one
// subdirectory ROCK, the records, and `tail` bytes of a record cut short.
std::string writeCatalogue(const std::string& dir, const std::string& base,
                           const std::vector<MusicRecord>& records,
                           size_t tail = 0) {
  std::string bytes("\x01\x00", 2);
  bytes += base + '\0' + "ROCK" + '\0';
  for (const MusicRecord& r : records) {
    uint8_t raw[kRecordSize];
    encodeRecord(r, raw);
    bytes.append(reinterpret_cast<const char*>(raw), kRecordSize);
  }
  bytes += std::string(tail, 'x');
  writeFile(dir + "/LIST.QVX", bytes);
  return "LIST.QVX";
}

struct Listed {
  bool ok = false;
  std::string text;
};

Listed listIn(const std::string& dir, const std::string& name,
              ListFormat format, StringOutput* out,
              StringOutput* err = nullptr) {
  StringOutput noErr;
  if (err == nullptr) err = &noErr;
  PosixDisk posixDisk(dir);
  ScopedDisk useDisk(&posixDisk);
  CatalogueHeader header;
  CatalogueCheck check;
  std::unique_ptr<File> file = openCatalogue(name.c_str(), &header, &check);
  EXPECT_NE(file, nullptr);
  Listed listed;
  if (file) listed.ok = listCatalogue(file.get(), header, format, out, err);
  listed.text = out->text();
  return listed;
}

TEST(ListCatalogue, EveryWholeRecordInOrder) {
  ScopedTempDir dir;
  std::vector<MusicRecord> records;
  for (int k = 1; k <= 23; ++k) {  // across three reads of ten
    records.push_back(song("S.MP3", 0, ("Song " + std::to_string(k)).c_str()));
  }
  const std::string name = writeCatalogue(dir.path(), "C:\\M", records, 100);
  StringOutput out;
  Listed tsv = listIn(dir.path(), name, ListFormat::kTsv, &out);
  ASSERT_TRUE(tsv.ok);
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = tsv.text.find('\n', start)) != std::string::npos) {
    lines.push_back(tsv.text.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(start, tsv.text.size());
  ASSERT_EQ(lines.size(), 24u);  // the header and 23 songs, not the tail
  for (int k = 1; k <= 23; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(lines[k].substr(0, lines[k].find('\t')), std::to_string(k));
    EXPECT_NE(lines[k].find("\tSong " + std::to_string(k) + "\t"),
              std::string::npos);
  }
}

// The size and time the build run would have taken from the host file.
MusicRecord songOf(const std::string& dir, const std::string& hostFile,
                   const char* fileName, int16_t subDir, const char* title) {
  MusicRecord r = song(fileName, subDir, title);
  PosixDisk posixDisk(dir);
  ScopedDisk useDisk(&posixDisk);
  std::unique_ptr<File> file =
      disk().open((dosPath(dir) + "\\" + hostFile).c_str(), OpenMode::kRead);
  EXPECT_NE(file, nullptr) << hostFile;
  if (file && file->seek(0, Whence::kEnd)) r.sizeMB = file->tell();
  if (file) file->getftime(&r.ft.time, &r.ft.date);
  return r;
}

// Every song that is where the catalogue says, or that moved to another name
// of its directory, by its host path; the others are left out, each with a
// line on standard error.
TEST(ListCatalogue, M3uGivesHostPathsWhereTheSongsAre) {
  ScopedTempDir dir;
  mkdir(dir.file("Rock").c_str(), 0755);
  writeFile(dir.file("Rock/Song One.mp3"), "x");
  writeFile(dir.file("base.mp3"), "xx");
  writeFile(dir.file("Rock/Moved Song.mp3"), "xyz");
  writeFile(dir.file("Rock/\x1B]0;owned\x07.mp3"), "four");
  const MusicRecord one =
      songOf(dir.path(), "ROCK\\SONGON~1.MP3", "SONGON~1.MP3", 1, "One");
  const MusicRecord two = songOf(dir.path(), "BASE.MP3", "BASE.MP3", 0, "Two");
  // Catalogued under an alias that another file has now.
  MusicRecord moved =
      songOf(dir.path(), "ROCK\\MOVEDS~1.MP3", "SONGON~1.MP3", 1, "Moved");
  const MusicRecord owned =
      songOf(dir.path(), "ROCK\\__0_OW~1.MP3", "__0_OW~1.MP3", 1, "Esc");
  const std::string name =
      writeCatalogue(dir.path(), dosPath(dir.path()),
                     {one, two, song("GONE.MP3", 1, "Gone"), moved,
                      song("LOST.MP3", 9, "Lost"), owned});
  StringOutput out, err;
  Listed m3u = listIn(dir.path(), name, ListFormat::kM3u, &out, &err);
  ASSERT_TRUE(m3u.ok);
  EXPECT_EQ(m3u.text,
            "#EXTM3U\n#EXTINF:0,Band - One\n" + dir.file("Rock/Song One.mp3") +
                "\n#EXTINF:0,Band - Two\n" + dir.file("base.mp3") +
                "\n#EXTINF:0,Band - Moved\n" + dir.file("Rock/Moved Song.mp3") +
                "\n#EXTINF:0,Band - Esc\nfile://" + dir.path() +
                "/Rock/%1B%5D0%3Bowned%07.mp3\n");
  EXPECT_EQ(err.text(), "quavrix: song 3 (" + dosPath(dir.path()) +
                            "\\ROCK\\GONE.MP3): no such file; left out of the "
                            "playlist\n"
                            "quavrix: song 5 (LOST.MP3): its directory is not "
                            "in the catalogue; left out of the playlist\n");
  // m3u8 is UTF-8 everywhere, as m3u is here.
  StringOutput out8, err8;
  Listed m3u8 = listIn(dir.path(), name, ListFormat::kM3u8, &out8, &err8);
  ASSERT_TRUE(m3u8.ok);
  EXPECT_EQ(m3u8.text, m3u.text);
  EXPECT_EQ(err8.text(), err.text());
}

// Songs gone from a directory that holds many other files: each of those
// is opened once for the whole listing, not once for every song looked for.
TEST(ListCatalogue, LooksThroughADirectoryOnceForAllItsMissingSongs) {
  ScopedTempDir dir;
  constexpr int kNumOthers = 30, kNumGone = 20;
  for (int k = 0; k < kNumOthers; ++k) {
    writeFile(dir.file("OTHER" + std::to_string(k) + ".MP3"), "other");
  }
  std::vector<MusicRecord> records;
  for (int k = 0; k < kNumGone; ++k) {
    records.push_back(
        song(("GONE" + std::to_string(k) + ".MP3").c_str(), 0, "Gone"));
  }
  const std::string name =
      writeCatalogue(dir.path(), dosPath(dir.path()), records);
  PosixDisk posixDisk(dir.path());
  FaultDisk counting(&posixDisk);  // records every open
  ScopedDisk useDisk(&counting);
  CatalogueHeader header;
  CatalogueCheck check;
  std::unique_ptr<File> file = openCatalogue(name.c_str(), &header, &check);
  ASSERT_NE(file, nullptr);
  StringOutput out, err;
  ASSERT_TRUE(listCatalogue(file.get(), header, ListFormat::kM3u, &out, &err));
  EXPECT_EQ(out.text(), "#EXTM3U\n");
  size_t numOtherOpens = 0;
  for (const auto& [path, mode] : counting.opens) {
    numOtherOpens += path.find("OTHER") != std::string::npos;
  }
  EXPECT_EQ(numOtherOpens, static_cast<size_t>(kNumOthers));
}

// As many songs as the screens count and a build writes; the rest of a
// larger file is said, not listed.
TEST(ListCatalogue, StopsWhereTheScreensDo) {
  ScopedTempDir dir;
  std::vector<MusicRecord> records(kMaxRecords + 2, song("S.MP3", 0, "Song"));
  const std::string name = writeCatalogue(dir.path(), "C:\\M", records);
  StringOutput out, err;
  Listed tsv = listIn(dir.path(), name, ListFormat::kTsv, &out, &err);
  ASSERT_TRUE(tsv.ok);
  size_t numLines = 0;
  for (char c : tsv.text) numLines += c == '\n';
  EXPECT_EQ(numLines, 1u + kMaxRecords);  // the header line and the songs
  EXPECT_NE(tsv.text.find("\n32767\t"), std::string::npos);
  EXPECT_EQ(tsv.text.find("\n32768\t"), std::string::npos);
  EXPECT_EQ(err.text(),
            "quavrix: the catalogue holds 32769 records; the first 32767 are "
            "listed, as many as a catalogue holds\n");
}

TEST(ListCatalogue, ReportsAFailedWriteAndWhy) {
  ScopedTempDir dir;
  std::vector<MusicRecord> records(500, song("S.MP3", 0, "Song"));
  const std::string name = writeCatalogue(dir.path(), "C:\\M", records);
  for (StringOutput::Fault fault :
       {StringOutput::Fault::kReaderGone, StringOutput::Fault::kNoSpace}) {
    StringOutput out(1000, fault);
    Listed json = listIn(dir.path(), name, ListFormat::kJson, &out);
    EXPECT_FALSE(json.ok);
    EXPECT_EQ(json.text.size(), 1000u);
    EXPECT_EQ(out.readerGone(), fault == StringOutput::Fault::kReaderGone);
  }
}

// An entry made ahead, less its number, and written when its turn comes:
// the bytes writeSong writes, in every format, numbers of any width.
TEST(ListCatalogue, EntriesMadeAheadWriteAsSongsDo) {
  SongFields a;
  describeRecord(song("A.MP3", 0, "First \"one\""), 0, &a);
  a.directory = "C:\\M";
  a.knownDirectory = true;
  a.path = "/m/A \t.mp3";
  SongFields b;
  describeRecord(song("B.MP3", 0, ""), 0, &b);  // no path, no directory
  b.dosPath = "C:\\M\\B.MP3";
  for (ListFormat format : {ListFormat::kTsv, ListFormat::kJson,
                            ListFormat::kM3u, ListFormat::kM3u8}) {
    StringOutput direct, ahead;
    ListWriter songs, entries;
    songs.format = entries.format = format;
    songs.out = &direct;
    entries.out = &ahead;
    for (int k = 0; k < 12; ++k) {
      SongFields fields = k % 2 == 0 ? a : b;
      const std::string entry = songEntry(fields, format);
      fields.number = songs.numSongs + 1;
      EXPECT_TRUE(writeSong(&songs, fields));
      EXPECT_TRUE(writeSongEntry(&entries, entry));
    }
    EXPECT_TRUE(endListing(&songs));
    EXPECT_TRUE(endListing(&entries));
    EXPECT_EQ(ahead.text(), direct.text());
    EXPECT_EQ(entries.numSongs, 12);
  }
}

}  // namespace
