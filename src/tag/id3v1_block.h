// The 128 bytes at the end of an MP3 file, laid out as the ID3v1 tag. The
// catalogue record holds one, and an ID3v2 tag is read into one.
#ifndef QUAVRIX_TAG_ID3V1_BLOCK_H_
#define QUAVRIX_TAG_ID3V1_BLOCK_H_

// Any field may hold any bytes, with or without a terminator.
struct Mp3Info {
  char tagID[3];
  char mp3Title[30];
  char mp3Artist[30];
  char mp3Album[30];
  char mp3Year[4];
  char mp3Comment[30];
  char mp3Genre;
};
static_assert(sizeof(Mp3Info) == 128);

#endif  // QUAVRIX_TAG_ID3V1_BLOCK_H_
