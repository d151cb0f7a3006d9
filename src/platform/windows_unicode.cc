/*
 * Converts between UTF-8 and UTF-16 by calling the system twice, first to measure the result, then
 * to fill a string of that size.
 */
#include "platform/windows_unicode.h"

#include <windows.h>

std::wstring wideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  // An explicit length means n counts no terminator: the two bytes of "é" give 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(n > 0 ? n : 0, L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), n);
  }
  return wide;
}

std::string utf8FromWide(std::wstring_view wide) {
  // The system call rejects a length of 0.
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                    static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  // A failed measurement returns "", just as empty input does.
  std::string utf8(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                        utf8.data(), n, nullptr, nullptr);
  }
  return utf8;
}
