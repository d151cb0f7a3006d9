/*
 * Builds an ID3v1-shaped block for a song. Both makeTagBlock and makeTagBlockAt end in makeBlock,
 * which tries the leading ID3v2 tag, falls back to a blank block, and fills an empty title from
 * the file's name. The tag reader gets at the file through a callback that seeks before it reads,
 * so it relies on no earlier position.
 */
#include "scan/tag_block.h"

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "tag/id3_genres.h"
#include "tag/id3v2_tag.h"
#include "tag/tag_text.h"

namespace {

size_t readFileAt(void* context, uint32_t pos, uint8_t* buf, size_t n) {
  File* file = static_cast<File*>(context);
  // A position too large for the signed seek offset reads as 0 bytes, just as a failed seek does,
  // instead of turning negative.
  if (pos > INT32_MAX || !file->seek(static_cast<int32_t>(pos), Whence::kSet)) {
    return 0;
  }
  return file->read(buf, n);
}

// The name the user knows the file by: the host's (from the search when it
// has it at hand, else by asking the disk for `path`), else the 8.3 one; in
// either case without its extension. Host names are taken as UTF-8.
void titleFromName(const FindBlock* found, const std::string* hostName,
                   const char* path, const char* dosName, Mp3Info* block) {
  std::string name;
  TextEncoding encoding = TextEncoding::kUtf8;
  std::string host;
  if (hostName != nullptr) {
    name = *hostName;
  } else if (!(found != nullptr && disk().foundHostName(*found, &name)) &&
             disk().hostPath(path, &host)) {
    size_t slash = host.find_last_of("/\\");
    name = slash == std::string::npos ? host : host.substr(slash + 1);
  }
  // Reached with an empty name when the host lookups fail; strnlen bounds the 8.3 name even
  // without a terminator.
  if (name.empty()) {
    name.assign(dosName, strnlen(dosName, kDosNameSize));
    encoding = TextEncoding::kLatin1;
  }
  size_t dot = name.rfind('.');
  // A leading dot is no extension: ".mp3" stays whole, while "a.b.mp3" becomes "a.b".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::memset(block->mp3Title, 0, sizeof block->mp3Title);
  convertText(reinterpret_cast<const uint8_t*>(name.data()), name.size(),
              encoding, block->mp3Title, sizeof block->mp3Title);
}

void makeBlock(File* file, const FindBlock* found, const std::string* hostName,
               const char* path, const char* dosName, int32_t fileSize,
               bool id3v2, uint8_t tag[kId3Size]) {
  Mp3Info block;
  if (!id3v2 || !readLeadingTag(file, fileSize, &block)) {
    std::memset(&block, 0, sizeof block);
    std::memcpy(block.tagID, "TAG", 3);
    block.mp3Genre = static_cast<char>(kNoGenre);
  }
  // Tested after both branches, so a tag that lacks only its title keeps its other fields.
  if (block.mp3Title[0] == '\0')
    titleFromName(found, hostName, path, dosName, &block);
  std::memcpy(tag, &block, kId3Size);
}

}  // namespace

bool readLeadingTag(File* file, int32_t size, Mp3Info* block) {
  // A negative size counts as 0, not as a huge unsigned length.
  const uint32_t bytes = size < 0 ? 0 : static_cast<uint32_t>(size);
  return readId3v2(TagBytes{readFileAt, file, bytes}, block);
}

bool hasId3v1(const uint8_t tag[kId3Size]) {
  return std::memcmp(tag, "TAG", 3) == 0;
}

void makeTagBlock(File* file, const FindBlock& myFile, bool id3v2,
                  uint8_t tag[kId3Size], const std::string* hostName) {
  makeBlock(file, &myFile, hostName, myFile.ff_name, myFile.ff_name,
            myFile.ff_fsize, id3v2, tag);
}

void makeTagBlockAt(File* file, const char* path, int32_t size, bool id3v2,
                    uint8_t tag[kId3Size]) {
  const char* sep = std::strrchr(path, '\\');
  makeBlock(file, nullptr, nullptr, path, sep ? sep + 1 : path, size, id3v2,
            tag);
}
