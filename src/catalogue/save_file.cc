#include "catalogue/save_file.h"

#include <cstring>
#include <memory>

#include "platform/dos/dos_name.h"
#include "platform/platform.h"
#include "screen/banner.h"

namespace {

constexpr size_t kMaxNameLength = 8;
constexpr const char* kSuffix = ".QVX";
// The copy is written under this extension first and renamed into place
// when complete. It is never ".QVX", so it can never be the target itself.
constexpr const char* kPartSuffix = ".$$$";
constexpr const char* kWorkingName = "TEMP.QVX";

constexpr const char* kPressAnyKey =
    "\n\n\tPress any key to return to main menu.\n\t";

char upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool startsWithIgnoringCase(const char* text, const char* prefix) {
  while (*prefix != '\0' && upper(*text) == upper(*prefix)) ++text, ++prefix;
  return *prefix == '\0';
}

bool equalsIgnoringCase(const char* a, const char* b) {
  return std::strlen(a) == std::strlen(b) && startsWithIgnoringCase(a, b);
}

// DOS opens these devices whatever the extension: "CON.QVX" is the screen.
bool isDeviceName(const char* name) {
  static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL",
                                             "CLOCK$"};
  for (const char* device : kDevices) {
    if (equalsIgnoringCase(name, device)) return true;
  }
  return std::strlen(name) == 4 && name[3] >= '1' && name[3] <= '9' &&
         (startsWithIgnoringCase(name, "COM") ||
          startsWithIgnoringCase(name, "LPT"));
}

// The words shown for a name that cannot be used; nullptr for a good one.
const char* refuseName(const char* name, size_t length) {
  if (length > kMaxNameLength) {
    return "\n\tThat name is longer than 8 letters. Nothing was saved.";
  }
  bool plain = length > 0 && !isDeviceName(name);
  // No dot either: the suffix supplies the one dot a name may have.
  for (size_t i = 0; plain && i < length; ++i) {
    plain = isLegalDosChar(static_cast<unsigned char>(name[i]));
  }
  if (!plain) {
    return "\n\tThat is not a plain file name. Nothing was saved.\n"
           "\tUse up to 8 letters and digits, with no drive, path, dot or\n"
           "\twildcard, and not the name of a device such as CON.";
  }
  if (equalsIgnoringCase(name, "TEMP")) {
    return "\n\tTEMP is the working catalogue itself; choose another name.\n"
           "\tNothing was saved.";
  }
  return nullptr;
}

// Copies every byte of `input` into a new file `to`. False when a byte could
// not be read or written, or the new file not closed cleanly.
bool copyTo(File* input, const char* to) {
  int32_t size = -1;
  if (input->seek(0, Whence::kEnd)) size = input->tell();
  if (size < 0 || !input->seek(0, Whence::kSet)) return false;
  std::unique_ptr<File> output = disk().open(to, OpenMode::kWrite);
  if (output == nullptr) return false;
  char block[4096];
  int64_t copied = 0;
  bool written = true;
  for (size_t n; written && (n = input->read(block, sizeof block)) > 0;) {
    written = output->write(block, n) == n;
    copied += n;
  }
  const bool closed = output->close();
  // A read error ends the loop early, like the end of the file: the count
  // tells them apart.
  return written && closed && copied == size;
}

}  // namespace

int16_t saveFile() {
  printHeader();
  cputs(
      "\n\tPlease enter a file name: \n\t[MAX 8 LETTERS]\n"
      "\t[type \"exit\" to return to main menu]\n\n\t");
  // The name with ".QVX" appended; the word is read into its first 9 bytes.
  char fileName[kMaxNameLength + 5];
  const size_t length = console().readWord(fileName, kMaxNameLength + 1);
  console().discardInput();
  if (std::strcmp(fileName, "exit") == 0) return 0;

  if (const char* refusal = refuseName(fileName, length)) {
    cputs(refusal);
    cputs(kPressAnyKey);
    console().readKey();
    return 0;
  }
  char partName[sizeof fileName];
  std::memcpy(partName, fileName, length);
  std::memcpy(partName + length, kPartSuffix, 5);
  std::memcpy(fileName + length, kSuffix, 5);

  std::unique_ptr<File> input = disk().open(kWorkingName, OpenMode::kRead);
  if (input == nullptr) {
    cputs("Failed to open TEMP.QVX\n\t");
  } else {
    bool saved = copyTo(input.get(), partName);
    input->close();
    saved = saved && disk().rename(partName, fileName);
    if (saved) {
      cprintf(
          "\n\tFile \"%s\" copied to \"%s\". \n\n"
          "\tPress any key to return to main menu.\n\t",
          kWorkingName, fileName);
    } else {
      disk().remove(partName);
      cprintf(
          "\n\tCould not write \"%s\": the disk may be full or "
          "read-only.\n\tNothing was saved; an older \"%s\" is unchanged.",
          fileName, fileName);
      cputs(kPressAnyKey);
    }
  }
  console().readKey();
  return 0;
}
