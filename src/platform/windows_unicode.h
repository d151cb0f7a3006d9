// UTF-8 and UTF-16, the two forms of a Windows name: the program keeps host
// names in UTF-8, as they are on POSIX, and hands UTF-16 to the system.
#ifndef QUAVRIX_PLATFORM_WINDOWS_UNICODE_H_
#define QUAVRIX_PLATFORM_WINDOWS_UNICODE_H_

#include <string>
#include <string_view>

// Bytes that are not UTF-8 become U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf8FromWide(std::wstring_view wide);

#endif  // QUAVRIX_PLATFORM_WINDOWS_UNICODE_H_
