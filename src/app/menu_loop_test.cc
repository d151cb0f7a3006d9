#include "app/menu_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/memory_disk.h"

namespace {

const std::string kCannotEnter =
    "\n\tThe start directory C:\\ cannot be entered, so its catalogue cannot "
    "be reached.\n\n\tPress any key to return to main menu.\n\t";

}  // namespace

// Browsing and the export open the working catalogue by its bare name: away
// from the start directory they would reach another directory's catalogue.
TEST(RunQuavrix, CommandsThreeAndFourNeedTheStartDirectory) {
  MemoryDisk memory;  // drive C:, its root current
  FaultDisk disk(&memory);
  disk.unenterable = {"C:\\"};
  FakeConsole con("3\nk4\nq5\n");
  ScopedDisk useDisk(&disk);
  ScopedConsole useConsole(&con);
  EXPECT_EQ(runQuavrix(), 0);
  const std::vector<std::string> screens = con.screens();
  // Menu, refusal, menu, refusal, menu, farewell; each refusal took its key.
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_TRUE(screens[2].ends_with(kCannotEnter)) << screens[2];
  EXPECT_TRUE(screens[4].ends_with(kCannotEnter)) << screens[4];
  EXPECT_EQ(con.output().find("Please enter a file name"), std::string::npos);
  EXPECT_EQ(con.pending(), "");

  // Where it can be entered, the command runs there.
  disk.unenterable.clear();
  FakeConsole again("3\nk5\n");
  ScopedConsole useAgain(&again);
  runQuavrix();
  EXPECT_NE(again.output().find("There is no catalogue to view yet"),
            std::string::npos);
  EXPECT_EQ(again.output().find("cannot be entered"), std::string::npos);
}
