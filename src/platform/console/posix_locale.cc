/*
 * Tells whether the environment's character encoding is UTF-8 by switching LC_CTYPE to it for a
 * moment, asking for the codeset and switching back.
 */
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/console/terminal_text.h"

bool localeIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied, since a later setlocale may overwrite the string returned here.
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                  std::strcmp(codeset, "utf8") == 0);
  }
  // The program's own character classes stay those of the C locale.
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}
