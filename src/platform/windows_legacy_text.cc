/*
 * Finds a UTF-8 path whose characters the ANSI code page can hold: the path itself, or else its
 * 8.3 alias.
 */
#include <windows.h>

#include "platform/legacy_text.h"
#include "platform/windows_unicode.h"

namespace {

bool codePageHolds(const std::wstring& text) {
  // Under CP_UTF8 the call below would fail for being passed &lost.
  if (text.empty() || GetACP() == CP_UTF8) return true;
  BOOL lost = FALSE;
  // Without the flag a look-alike letter could be substituted and leave lost FALSE.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, &lost);
  return n > 0 && !lost;
}

}  // namespace

bool legacyHostPath(const std::string& hostPath, std::string* legacy) {
  const std::wstring wide = wideFromUtf8(hostPath);
  if (codePageHolds(wide)) {
    *legacy = hostPath;
    return true;
  }
  // Volumes that make no 8.3 names give the long path back.
  wchar_t shortPath[MAX_PATH];
  const DWORD n = GetShortPathNameW(wide.c_str(), shortPath, MAX_PATH);
  // 0 is failure, as for a missing file; a too-small buffer gives the size needed instead.
  if (n == 0 || n >= MAX_PATH) return false;
  const std::wstring alias(shortPath, n);
  if (!codePageHolds(alias)) return false;
  *legacy = utf8FromWide(alias);
  return true;
}
