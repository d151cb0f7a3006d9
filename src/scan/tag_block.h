// The tag block of a file whose last 128 bytes are no ID3v1 tag: one made
// from the ID3v2 tag the file begins with, or else from the file's name, so
// that audio bytes are never shown as text.
#ifndef QUAVRIX_SCAN_TAG_BLOCK_H_
#define QUAVRIX_SCAN_TAG_BLOCK_H_

#include <cstdint>
#include <string>

#include "catalogue/record.h"
#include "platform/disk/disk.h"
#include "platform/disk/file.h"
#include "tag/id3v1_block.h"

// True when the block begins with "TAG": an ID3v1 tag, kept as it is.
bool hasId3v1(const uint8_t tag[kId3Size]);

// Replaces tag with an ID3v1 block made from the ID3v2 tag at the start of
// the open file that myFile describes (see tag/id3v2_tag.h), when the sync
// search found one there (id3v2); the file is not read otherwise. Without a
// readable one, or when it holds no title, the title is the file's host
// name without its extension (its 8.3 name when the host name is unknown);
// zeros elsewhere, genre 255. The file's position is left anywhere. With
// hostName given, that is the host name and the disk is asked nothing, so
// that a helper thread may make the block.
void makeTagBlock(File* file, const FindBlock& myFile, bool id3v2,
                  uint8_t tag[kId3Size], const std::string* hostName = nullptr);

// Reads into *block the ID3v2 tag at the start of the open file of `size`
// bytes, as makeTagBlock reads it: the same reads, and nothing more. Asks
// the disk nothing. False without a readable tag.
bool readLeadingTag(File* file, int32_t size, Mp3Info* block);

// The same for a file opened by its DOS path `path`, of `size` bytes, rather
// than found by the search: its name is the host's for that path.
void makeTagBlockAt(File* file, const char* path, int32_t size, bool id3v2,
                    uint8_t tag[kId3Size]);

#endif  // QUAVRIX_SCAN_TAG_BLOCK_H_
