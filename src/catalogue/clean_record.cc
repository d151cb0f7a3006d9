#include "catalogue/clean_record.h"

#include <cstring>

namespace {

struct TextField {
  char* text;
  const char* standIn;
  size_t width;  // the characters shown, before the cut
};

// Every stand-in is shorter than 28 characters and passes both tests, so
// the terminators never shorten it and a second clean-up changes nothing.
void setStandIn(const TextField& field) {
  std::memcpy(field.text, field.standIn, std::strlen(field.standIn) + 1);
}

bool startsWithFourU(const char* text) {
  int16_t count = 0;  // afresh for every field of every record
  for (int b = 0; b < 4; ++b) {
    if (text[b] == 'U') ++count;
  }
  return count > 3;
}

bool firstByteIsPlain(const char* text) {
  unsigned char c = static_cast<unsigned char>(text[0]);
  return c >= 0x30 && c <= 0x7A;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A tag's text is shown whatever letter or sign begins it ("(Intro)",
// "'Round Midnight", an accented letter); what is left out has nothing to
// show.
bool isTagText(const TextField& f) {
  if (isControl(static_cast<unsigned char>(f.text[0]))) return false;
  for (size_t b = 0; b < f.width && f.text[b] != '\0'; ++b) {
    if (f.text[b] != ' ') return true;
  }
  return false;
}

}  // namespace

void cleanRecord(MusicRecord* record) {
  Mp3Info& tag = record->id3Data;
  const TextField fields[] = {
      {tag.mp3Title, "Unknown title", 29},
      {tag.mp3Artist, "Unknown artist", 29},
      {tag.mp3Album, "Unknown album", 29},
      {tag.mp3Comment, "No comment", 28},
  };
  for (const TextField& f : fields) {
    if (startsWithFourU(f.text)) setStandIn(f);
  }
  // Without TAG the block is the end of the audio: the first byte alone
  // tells the bytes of an untagged file from a text.
  const bool isTag = std::memcmp(tag.tagID, "TAG", 3) == 0;
  for (const TextField& f : fields) {
    if (isTag ? !isTagText(f) : !firstByteIsPlain(f.text)) setStandIn(f);
  }
  tag.mp3Title[29] = '\0';
  tag.mp3Artist[29] = '\0';
  tag.mp3Album[29] = '\0';
  // Byte 29 may hold an ID3v1.1 track number; cut before it in both layouts.
  tag.mp3Comment[28] = '\0';
}
