/*
 * Packs a calendar time into two 16-bit words, clamping the year first so that it fits its seven
 * bits.
 */
#include "platform/dos/dos_time.h"

void packDosTime(const std::tm& local, uint16_t* time, uint16_t* date) {
  int year = local.tm_year + 1900;
  int month = local.tm_mon + 1;
  int day = local.tm_mday;
  int hour = local.tm_hour;
  int minute = local.tm_min;
  int second = local.tm_sec;
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  // Halving 60 would store 30, past 29, the last two-second step.
  if (second > 59) second = 59;  // a leap second
  *time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
  *date = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
