#include "screen/key_wait.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

TEST(WaitForKey, PrintsTheTextTakesOneKeyAndDropsTheTypedLine) {
  FakeConsole con("first rest of line\nkafter\n");
  ScopedConsole use(&con);
  char word[16];
  console().readWord(word, sizeof word);  // "first"; the line stays buffered
  EXPECT_EQ(waitForKey("\n\tPress any key.\n\t"), 'k');
  EXPECT_EQ(con.output(), "\n\tPress any key.\n\t");
  // The rest of the typed line is gone: the next word is the next line's.
  console().readWord(word, sizeof word);
  EXPECT_STREQ(word, "after");
}
