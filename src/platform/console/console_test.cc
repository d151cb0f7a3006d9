/*
 * Checks the typed-line reads, the key reads and formatted output against a FakeConsole, which
 * takes its input from a script and keeps the output for comparison. Several tests mix kinds of
 * reads on one script, since what one read leaves behind decides what the next one gets.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

TEST(ConsoleNumber, ReadsAsTheTypedLineRules) {
  struct Case {
    const char* script;
    bool read;
    int16_t value;
    const char* pendingAfterDiscard;  // what the script holds afterwards
  };
  const Case cases[] = {
      {"3\n", true, 3, ""},
      {"  \n\n  -2 x\nnext", true, -2, "next"},
      {"+7\n", true, 7, ""},
      {"abc\nrest", false, 99, "rest"},
      {"-x\n", false, 99, ""},
      {"99999\n", true, 32767, ""},
      {"-99999999999999\n", true, -32768, ""},
      {"12abc\n", true, 12, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FakeConsole con(c.script);
    // A failed read must leave this 99 in place, which is why the failing cases expect it.
    int16_t value = 99;
    EXPECT_EQ(con.readNumber(&value), c.read);
    EXPECT_EQ(value, c.value);
    con.discardInput();
    EXPECT_EQ(con.pending(), c.pendingAfterDiscard);
  }
}

TEST(ConsoleNumber, FailedReadLeavesTheTextPending) {
  FakeConsole con("yes 4\n");
  int16_t value = 0;
  EXPECT_FALSE(con.readNumber(&value));
  char word[8];
  // The failed read stopped at 'y' without taking it, so the word is still whole, and the 4 after
  // it is then read as a number.
  EXPECT_EQ(con.readWord(word, sizeof word), 3u);
  EXPECT_STREQ(word, "yes");
  EXPECT_TRUE(con.readNumber(&value));
  EXPECT_EQ(value, 4);
}

TEST(ConsoleWord, SkipsLinesAndCutsToTheBuffer) {
  FakeConsole con("\n \t\n  C:\\music\\rock more\n");
  char word[8];
  // The word has 13 characters, of which 7 and the terminator fit. The next read starts at "more",
  // not at the part cut off.
  EXPECT_EQ(con.readWord(word, sizeof word), 13u);
  EXPECT_STREQ(word, "C:\\musi");
  EXPECT_EQ(con.readWord(word, sizeof word), 4u);
  EXPECT_STREQ(word, "more");
}

TEST(ConsoleRestOfLine, WhatFollowsTheLastReadOnItsLine) {
  FakeConsole con("  The Midnight Owls  \r\nnext\n");
  char word[16];
  EXPECT_EQ(con.restOfLine(), "");  // nothing read yet
  con.readWord(word, sizeof word);
  EXPECT_EQ(con.restOfLine(), " Midnight Owls  ");
  EXPECT_EQ(con.restOfLine(), " Midnight Owls  ");  // nothing taken
  con.readWord(word, sizeof word);
  con.readWord(word, sizeof word);
  EXPECT_EQ(con.restOfLine(), "  ");
  // Only the line end is left of the first line, so this read passes over it and fetches the next
  // one.
  con.readWord(word, sizeof word);
  EXPECT_STREQ(word, "next");
  EXPECT_EQ(con.restOfLine(), "");
}

TEST(ConsoleChar, EmptyLineGivesTheLineEnd) {
  FakeConsole con("\nyes\n");
  EXPECT_EQ(con.readChar(), '\n');
  EXPECT_EQ(con.readChar(), 'y');
  con.discardInput();
  EXPECT_EQ(con.readChar(), -1);  // the end of the script is the end of input
  EXPECT_EQ(con.numEnds(), 1);
}

TEST(ConsoleKey, TakesBytesOutsideTheTypedLine) {
  // Menu choice 3, keys n n p m, menu choice 5.
  FakeConsole con("3 junk\nnnpm5\n");
  int16_t choice = 0;
  ASSERT_TRUE(con.readNumber(&choice));
  EXPECT_EQ(choice, 3);
  // Drops " junk" from the line buffer. Key reads would not touch it, and the second readNumber()
  // would fail on the 'j'.
  con.discardInput();
  std::string keys;
  for (int i = 0; i < 4; ++i) keys += static_cast<char>(con.readKey());
  EXPECT_EQ(keys, "nnpm");
  ASSERT_TRUE(con.readNumber(&choice));
  EXPECT_EQ(choice, 5);
}

TEST(ConsoleKey, DoesNotTouchAPendingLine) {
  FakeConsole con("1 3\nk");
  int16_t n = 0;
  ASSERT_TRUE(con.readNumber(&n));
  // The first read took the whole line "1 3" from the script, so the next key is 'k' while the 3
  // still waits in the line buffer.
  EXPECT_EQ(con.readKey(), 'k');
  ASSERT_TRUE(con.readNumber(&n));
  EXPECT_EQ(n, 3);
}

// 2000 characters exceed the 512-byte local buffer in cprintf(), so this goes through the second
// formatting pass.
TEST(Cprintf, FormatsLongTextWhole) {
  FakeConsole con;
  ScopedConsole use(&con);
  std::string longText(2000, 'a');
  cprintf("%4d. %-5s|%s", 7, "ab", longText.c_str());
  EXPECT_EQ(con.output(), "   7. ab   |" + longText);
}
