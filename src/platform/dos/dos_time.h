// The DOS packed time and date words.
#ifndef QUAVRIX_PLATFORM_DOS_DOS_TIME_H_
#define QUAVRIX_PLATFORM_DOS_DOS_TIME_H_

#include <cstdint>
#include <ctime>

// Packs a broken-down local time: time = hour << 11 | minute << 5 | second/2,
// date = (year - 1980) << 9 | month << 5 | day. Times outside what the words
// can hold are clamped to 1980-01-01 00:00:00 or 2107-12-31 23:59:58.
void packDosTime(const std::tm& local, uint16_t* time, uint16_t* date);

#endif  // QUAVRIX_PLATFORM_DOS_DOS_TIME_H_
