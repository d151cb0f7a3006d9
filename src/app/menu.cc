/*
 * Prints the main menu and the farewell, and reads the choice as one number.
 */
#include "app/menu.h"

#include "platform/platform.h"
#include "screen/banner.h"

int16_t mainMenu() {
  int16_t myChoice = 0;
  printHeader();
  cputs("\t\tMAIN MENU\n\n");
  cputs("\t1. Choose a directory to search.\n");
  cputs("\t2. Load data from MP3 files.\n");
  cputs("\t3. View data from MP3 files.\n");
  cputs("\t4. Save QVX file.\n");
  cputs("\t5. Exit.\n\n\t");
  console().readNumber(&myChoice);
  console().discardInput();
  // runQuavrix loops until it gets 0, so choosing Exit ends it just as a reply without a number
  // does.
  if (myChoice == 5) myChoice = 0;
  return myChoice;
}

int exitMessage() {
  printHeader();
  cputs("\n\n\tThanks for using Quavrix.\n");
  cputs("\tThis program is now terminated.\n\n");
  cputs("\tGoodbye.\n");
  return 0;
}
