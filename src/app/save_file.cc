#include "app/save_file.h"

#include <cstring>
#include <memory>

#include "catalogue/catalogue_copy.h"
#include "catalogue/catalogue_file.h"
#include "platform/dos/dos_name.h"
#include "platform/platform.h"
#include "screen/banner.h"
#include "screen/error_words.h"
#include "screen/key_wait.h"

namespace {

constexpr size_t kMaxNameLength = 8;
constexpr const char* kSuffix = ".QVX";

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
  // The copy would be the working catalogue itself.
  if (startsWithIgnoringCase(kWorkingCatalogue, name) &&
      equalsIgnoringCase(kWorkingCatalogue + length, kSuffix)) {
    return "\n\tTEMP is the working catalogue itself; choose another name.\n"
           "\tNothing was saved.";
  }
  return nullptr;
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
    waitForKey(kPressAnyKey);
    return 0;
  }
  std::memcpy(fileName + length, kSuffix, 5);

  // The working catalogue's name as the messages show it.
  char workingName[kDosNameSize];
  for (size_t i = 0; i < sizeof workingName; ++i) {
    workingName[i] = upper(kWorkingCatalogue[i]);
    if (workingName[i] == '\0') break;
  }
  PlatformError why = PlatformError::kNone;
  const CopyStatus status = copyCatalogue(kWorkingCatalogue, fileName, &why);
  if (status == CopyStatus::kNone) {
    cprintf("\n\tFile \"%s\" copied to \"%s\". ", workingName, fileName);
    waitForKey(kPressAnyKey);
    return 0;
  }
  if (status == CopyStatus::kNoSource) {
    cprintf("Failed to open %s\n\t", workingName);
    waitForKey("");
    return 0;
  }
  cprintf("\n\tCould not write \"%s\": %s.\n", fileName, describeError(why));
  // A failed copy leaves an older one as it was: one is there now only if
  // there was one before.
  if (std::unique_ptr<File> older = disk().open(fileName, OpenMode::kRead)) {
    older->close();
    cprintf("\tNothing was saved; an older \"%s\" is unchanged.", fileName);
  } else {
    cputs("\tNothing was saved.");
  }
  waitForKey(kPressAnyKey);
  return 0;
}
