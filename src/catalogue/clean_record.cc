#include "catalogue/clean_record.h"

#include <cstring>

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Whether the text is kept as it is. Every page load cleans ten records, so
// each test stops at the first byte that decides it.
bool isShown(const char* text, size_t width, bool isTag) {
  if (std::memcmp(text, "UUUU", 4) == 0) return false;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  // Without TAG the block is the end of the audio: the first byte alone
  // tells the bytes of an untagged file from a text.
  if (!isTag) return first >= 0x30 && first <= 0x7A;
  // A tag's text is shown whatever letter or sign begins it ("(Intro)",
  // "'Round Midnight", an accented letter); what is left out has nothing to
  // show: empty, only blanks up to the cut, or a control byte first.
  if (isControl(first)) return false;  // the terminator too
  for (size_t b = 0; b < width; ++b) {
    if (text[b] != ' ') return text[b] != '\0';
  }
  return false;
}

// Every stand-in is shorter than 28 characters and passes every test, so the
// terminators never shorten it and a second clean-up changes nothing.
template <size_t N>
void cleanText(char* text, const char (&standIn)[N], size_t width, bool isTag) {
  if (!isShown(text, width, isTag)) std::memcpy(text, standIn, N);
}

}  // namespace

void cleanRecord(MusicRecord* record) {
  Mp3Info& tag = record->id3Data;
  const bool isTag = std::memcmp(tag.tagID, "TAG", 3) == 0;
  cleanText(tag.mp3Title, "Unknown title", 29, isTag);
  cleanText(tag.mp3Artist, "Unknown artist", 29, isTag);
  cleanText(tag.mp3Album, "Unknown album", 29, isTag);
  cleanText(tag.mp3Comment, "No comment", 28, isTag);
  tag.mp3Title[29] = '\0';
  tag.mp3Artist[29] = '\0';
  tag.mp3Album[29] = '\0';
  // Byte 29 may hold an ID3v1.1 track number; cut before it in both layouts.
  tag.mp3Comment[28] = '\0';
}
