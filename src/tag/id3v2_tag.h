// An ID3v2 tag (versions 2.2, 2.3 and 2.4) read into an ID3v1 block, for a
// file that has no ID3v1 tag of its own. Only the frames that an ID3v1 block
// can hold are read: a picture is stepped over, not read.
#ifndef QUAVRIX_TAG_ID3V2_TAG_H_
#define QUAVRIX_TAG_ID3V2_TAG_H_

#include <cstddef>
#include <cstdint>

#include "tag/id3v1_block.h"

// The file's bytes from its first (where the tag header stands), fetched on
// demand. readAt stores up to n bytes from position pos at buf and returns
// how many it stored (fewer at the end or on a failure). size is the
// file's size: a tag that would not fit in it is no tag.
struct TagBytes {
  size_t (*readAt)(void* context, uint32_t pos, uint8_t* buf, size_t n);
  void* context;
  uint32_t size;
};

// Fills *block from the ID3v2 tag that the bytes begin with: "TAG"; title,
// artist and album of 30 bytes; the year in 4; the comment in 28 bytes, a
// zero and the track number when there is one (else in 30); the genre's
// ID3v1 number, 255 when the content type names none. Texts are converted
// to the catalogue's character set (tag/tag_text.h) and cut; what the tag
// lacks, or what a broken tag loses, stays zero. Compressed and encrypted
// frames are passed over. Never reads outside the tag. False, with the
// block untouched, when the bytes do not begin a tag of version 2.2 to 2.4
// that fits in the file.
bool readId3v2(const TagBytes& bytes, Mp3Info* block);

// The same over a buffer holding the file's first `size` bytes.
bool readId3v2(const uint8_t* data, size_t size, Mp3Info* block);

#endif  // QUAVRIX_TAG_ID3V2_TAG_H_
