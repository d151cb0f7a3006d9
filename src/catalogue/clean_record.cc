#include "catalogue/clean_record.h"

#include <cstring>

namespace {

struct TextField {
  char* text;
  const char* standIn;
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

}  // namespace

void cleanRecord(MusicRecord* record) {
  Mp3Info& tag = record->id3Data;
  const TextField fields[] = {
      {tag.mp3Title, "Unknown title"},
      {tag.mp3Artist, "Unknown artist"},
      {tag.mp3Album, "Unknown album"},
      {tag.mp3Comment, "No comment"},
  };
  for (const TextField& f : fields) {
    if (startsWithFourU(f.text)) setStandIn(f);
  }
  for (const TextField& f : fields) {
    if (!firstByteIsPlain(f.text)) setStandIn(f);
  }
  tag.mp3Title[29] = '\0';
  tag.mp3Artist[29] = '\0';
  tag.mp3Album[29] = '\0';
  // Byte 29 may hold an ID3v1.1 track number; cut before it in both layouts.
  tag.mp3Comment[28] = '\0';
}
