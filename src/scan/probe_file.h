// The MP3 file probe: one found file becomes one catalogue record, holding
// the file's last 128 bytes as its tag block and the header of its first
// MPEG audio frame.
#ifndef QUAVRIX_SCAN_PROBE_FILE_H_
#define QUAVRIX_SCAN_PROBE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "mpeg/play_time.h"
#include "platform/disk/disk.h"
#include "platform/disk/file.h"
#include "platform/disk/pieces_file.h"

// Finds the first frame sync of a file of `size` bytes (INT32_MAX: that or
// more), reading from the stream's start, where it must stand. Stores the
// search's step count and the three bytes after the 0xFF. Leading ID3v2 tags
// are stepped over by a seek, never read: the search starts after them and
// its steps count from there. The search goes byte by byte: a 0xFF followed
// by 0xE0 or more is the sync, a byte below 0xE0 after a 0xFF is consumed,
// and the end of the file reads as 0xFF for ever, so every search ends.
// *tagsEnd, when asked for, is where the leading tags end: 0 without one.
void findFrameSync(File* file, int32_t size, FrameData* frame,
                   int32_t* tagsEnd = nullptr);

// Reads the last 128 bytes of a file of `size` bytes into tag. A file shorter
// than that gives its bytes followed by zeros. False when they cannot be read.
bool readTagBlock(File* file, int32_t size, uint8_t tag[kId3Size]);

// Makes the tag block and the frame header capture of the open file at the
// DOS path `path`, of `size` bytes, exactly as probeFile makes a record's,
// for telling the catalogued song from another file under its name. Reads
// from the file's start, wherever its position stands. False when the tag
// block cannot be read.
bool probeSongFile(File* file, const char* path, int32_t size,
                   uint8_t tag[kId3Size], FrameData* frame);

enum class ProbeResult {
  kWritten,      // one record appended
  kUnreadable,   // the file could not be opened or read: no record
  kWriteFailed,  // the catalogue did not take the record
};

// Probes the file that the search block describes, in the current directory,
// into *mp3File and appends it to the catalogue as record of directory
// `subDir`. tempFile is the run's 128-byte tag buffer. The file is only ever
// opened for reading. On kUnreadable, *why is the failure: the open's, or
// the read's (the disk's last error says nothing of a file it opened).
ProbeResult probeFile(const FindBlock& myFile, int16_t subDir, File* outFile,
                      uint8_t tempFile[kId3Size], MusicRecord* mp3File,
                      PlatformError* why);

// What a listing of the files themselves takes from a found file: the record
// that probeFile would append, and the playing time read from the file while
// it is open (*timeKnown false when it has none: the record's estimate then
// stands). kWritten means the record was filled; nothing is written. For
// kUnreadable, *why says what failed. A small file is read whole into
// *whole, a buffer the caller keeps from song to song.
ProbeResult probeSong(const FindBlock& myFile, uint8_t tempFile[kId3Size],
                      std::vector<uint8_t>* whole, MusicRecord* mp3File,
                      PlayTime* time, bool* timeKnown, PlatformError* why);

// probeSong for a file already open, as a tree reader opens it: myFile
// gives its 8.3 name and size, hostName its host name. Asks the disk
// nothing, so that helper threads probe songs side by side.
ProbeResult probeOpenSong(File* file, const FindBlock& myFile,
                          const std::string& hostName,
                          uint8_t tempFile[kId3Size],
                          std::vector<uint8_t>* whole, MusicRecord* mp3File,
                          PlayTime* time, bool* timeKnown, PlatformError* why);

// Where the probe reads next after a file's first `size` bytes: past the
// ID3v2 tag they start, or 0 when it reads on. Pure, for the disk's helper
// threads (Disk::setNextRead).
uint32_t probeNextRead(const uint8_t* head, size_t size);

// Where probeFile first reads a byte of a file in none of these pieces of
// it, in its frame search, its tag block and, for a song without an ID3v1
// tag, its ID3v2 tag; kPiecesCover when it reads nothing beyond them. Pure,
// for the disk's helper threads (Disk::setPiecesCover).
int64_t probeMissAt(const FilePieces& pieces);

#endif  // QUAVRIX_SCAN_PROBE_FILE_H_
