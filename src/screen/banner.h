// The banner with which every screen begins.
#ifndef QUAVRIX_SCREEN_BANNER_H_
#define QUAVRIX_SCREEN_BANNER_H_

// Clears the screen and prints the three-line banner and an empty line.
int printHeader();

#endif  // QUAVRIX_SCREEN_BANNER_H_
