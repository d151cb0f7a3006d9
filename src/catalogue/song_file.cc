#include "catalogue/song_file.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "catalogue/clean_record.h"
#include "platform/dos/dos_name.h"
#include "platform/dos/dos_path.h"
#include "platform/platform.h"

namespace {

SongProbe installedProbe = nullptr;

// The tag texts as the screens have them: a record the browser holds is
// already cleaned, one the listing reads is not, and cleaning is idempotent.
bool sameTagBlock(const MusicRecord& record, const uint8_t tag[kId3Size]) {
  MusicRecord ours = record, theirs = record;
  std::memcpy(&theirs.id3Data, tag, kId3Size);
  cleanRecord(&ours);
  cleanRecord(&theirs);
  return std::memcmp(&ours.id3Data, &theirs.id3Data, kId3Size) == 0;
}

enum class Match { kSong, kOther, kNone };

// The file's size (INT32_MAX for 2 GiB or more, as the search has it) and
// time; false when it has neither.
bool sizeAndTime(File* file, int32_t* size, FTime* ft) {
  *size = file->seek(0, Whence::kEnd) ? file->tell() : -1;
  if (*size < 0) *size = INT32_MAX;
  return file->getftime(&ft->time, &ft->date);
}

bool sameSizeAndTime(int32_t size, FTime ft, const MusicRecord& record) {
  return size == record.sizeMB && ft.time == record.ft.time &&
         ft.date == record.ft.date;
}

Match matchSong(const char* path, const MusicRecord& record) {
  std::unique_ptr<File> file = disk().open(path, OpenMode::kRead);
  if (!file) return Match::kNone;
  int32_t size;
  FTime ft{0, 0};
  if (!sizeAndTime(file.get(), &size, &ft) ||
      !sameSizeAndTime(size, ft, record)) {
    return Match::kOther;
  }
  if (installedProbe == nullptr) return Match::kSong;
  uint8_t tag[kId3Size];
  FrameData frame{};
  if (!file->seek(0, Whence::kSet) ||
      !installedProbe(file.get(), path, size, tag, &frame)) {
    return Match::kOther;
  }
  const FrameData& want = record.myFrame;
  const bool same = sameTagBlock(record, tag) && frame.offset == want.offset &&
                    frame.byteOne == want.byteOne &&
                    frame.byteTwo == want.byteTwo &&
                    frame.byteThree == want.byteThree;
  return same ? Match::kSong : Match::kOther;
}

// Every *.MP3 name of the directory `dir` with its size and time, in the
// listing's order.
void fillSongDir(const std::string& dir, SongDir* songs) {
  songs->dir = dir;
  songs->files.clear();
  // A root's path keeps its backslash ("C:\").
  const std::string listed =
      dir.empty() || dir.back() == ':' ? dir + "\\" : dir;
  std::unique_ptr<DirListing> listing = disk().openDir(listed.c_str());
  if (!listing) return;
  char name[kDosNameSize];
  while (listing->next(name)) {
    if (!matchDosPattern("*.MP3", name)) continue;
    SongDir::Entry entry;
    entry.path = dir + "\\" + name;
    if (entry.path.size() >= kFullPathSize) continue;
    std::unique_ptr<File> file =
        disk().open(entry.path.c_str(), OpenMode::kRead);
    if (!file || !sizeAndTime(file.get(), &entry.size, &entry.ft)) continue;
    file->close();
    songs->files.push_back(std::move(entry));
  }
}

// The other *.MP3 names of the song's directory, in the listing's order;
// the first that holds the song wins. Only those of the song's size and
// time are read.
bool findAmongOthers(const char* ownPath, const MusicRecord& record,
                     SongDir* songs, char fullPath[kFullPathSize]) {
  const char* lastSep = std::strrchr(ownPath, '\\');
  if (lastSep == nullptr) return false;
  const std::string dir(ownPath, static_cast<size_t>(lastSep - ownPath));
  SongDir ownSongs;
  if (songs == nullptr) songs = &ownSongs;
  if (songs->files.empty() || songs->dir != dir) fillSongDir(dir, songs);
  for (const SongDir::Entry& entry : songs->files) {
    if (!sameSizeAndTime(entry.size, entry.ft, record) ||
        foldDosName(entry.path) == foldDosName(ownPath)) {
      continue;
    }
    if (matchSong(entry.path.c_str(), record) == Match::kSong) {
      std::memcpy(fullPath, entry.path.c_str(), entry.path.size() + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

void setSongProbe(SongProbe probe) { installedProbe = probe; }

SongFile findSongFile(const DirList& dirs, const MusicRecord& record,
                      char fullPath[kFullPathSize], SongDir* songs) {
  if (!buildSongPath(dirs, record, fullPath)) return SongFile::kNoPath;
  const Match own = matchSong(fullPath, record);
  if (own == Match::kSong) return SongFile::kAtItsName;
  char other[kFullPathSize];
  if (findAmongOthers(fullPath, record, songs, other)) {
    std::memcpy(fullPath, other, kFullPathSize);
    return SongFile::kMoved;
  }
  return own == Match::kNone ? SongFile::kMissing : SongFile::kChanged;
}
