/*
 * Checks the three fileText forms on one sample, first as a pipe and then as a terminal.
 */
#include "screen/file_text.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

TEST(FileText, LayoutBytesAreStandInsOnATerminalOnly) {
  const std::string forged("A\nB\n   FAKE\tLINE", 16);
  // The literal is split after \x7f because B is a hex digit and would be read as part of the
  // escape.
  const std::string shown(
      "A\x7f"
      "B\x7f   FAKE\x7fLINE");
  FakeConsole con;
  ScopedConsole use(&con);
  char buf[32];
  EXPECT_EQ(fileText(forged.c_str()), forged) << "a pipe gets every byte";
  // Compares addresses, not characters: buf must not be used on a pipe.
  EXPECT_EQ(fileText(forged.c_str(), buf, sizeof buf), forged.c_str())
      << "on a pipe, the text itself";
  con.setTerminal(true);
  EXPECT_EQ(fileText(forged.c_str()), shown);
  EXPECT_EQ(fileText("19\n9", 3), "19\x7f");
  EXPECT_EQ(std::string(fileText(forged.c_str(), buf, sizeof buf)), shown);
  EXPECT_EQ(std::string(fileText(forged.c_str(), buf, 5)),
            "A\x7f"
            "B\x7f")
      << "cut where the buffer ends";
}
