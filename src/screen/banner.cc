/*
 * Wipes the console, then writes the title line between two identical rows of stars, so a screen's
 * text starts below the banner.
 */
#include "screen/banner.h"

#include "platform/platform.h"

namespace {

constexpr const char* kStars =
    "*******************************************************************"
    "************\n";

}  // namespace

int printHeader() {
  console().clearScreen();
  cputs(kStars);
  cputs(
      "*                        Quavrix                                 "
      "version 0.09 *\n");
  cputs(kStars);
  cputs("\n");
  return 0;
}
