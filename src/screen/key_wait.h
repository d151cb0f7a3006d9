// The wait that ends a screen whose words must be read before it goes.
#ifndef QUAVRIX_SCREEN_KEY_WAIT_H_
#define QUAVRIX_SCREEN_KEY_WAIT_H_

// Prints `text` as it stands, waits for one key press (read at once, without
// echo; whichever key it is only ends the wait) and discards the typed input,
// so that nothing typed meanwhile reaches the next prompt. Returns the key,
// or -1 once the input has ended.
int waitForKey(const char* text);

#endif  // QUAVRIX_SCREEN_KEY_WAIT_H_
