#include "screen/file_text.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"

TEST(FileText, LayoutBytesAreStandInsOnATerminalOnly) {
  const std::string forged("A\nB\n   FAKE\tLINE", 16);
  FakeConsole con;
  ScopedConsole use(&con);
  EXPECT_EQ(fileText(forged.c_str()), forged) << "a pipe gets every byte";
  con.setTerminal(true);
  EXPECT_EQ(fileText(forged.c_str()),
            "A\x7f"
            "B\x7f   FAKE\x7fLINE");
  EXPECT_EQ(fileText("19\n9", 3), "19\x7f");
}
