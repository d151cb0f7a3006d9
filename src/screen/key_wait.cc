/*
 * Shows a prompt, takes one key, then drops the remaining input.
 */
#include "screen/key_wait.h"

#include "platform/platform.h"

int waitForKey(const char* text) {
  cputs(text);
  int key = console().readKey();
  console().discardInput();
  return key;
}
