/*
 * Runs the export on an in-memory disk with scripted input, then checks the words on screen, the
 * files left and the input left unread. SaveRun stacks the disks: saveFile sees the fault disk,
 * which stands on the counting disk and that on the memory disk, whose files the tests inspect
 * directly. A script's last k is the key that closes the message, so an empty pending() shows that
 * it was awaited and read. Faults and extra files have to be set up before save().
 */
#include "app/save_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/testing/counting_disk.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/memory_disk.h"
#include "support/records.h"

namespace {

// The tests look files up by upper-case names, while the messages keep the letters as typed.
std::string upperCase(std::string name) {
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  return name;
}

const std::string kPrompt =
    "\n\tPlease enter a file name: \n\t[MAX 8 LETTERS]\n"
    "\t[type \"exit\" to return to main menu]\n\n\t";

// What saveFile printed after the banner and the prompt.
std::string afterPrompt(const FakeConsole& con) {
  // A missing prompt gives a marker rather than "", because "" is the good result when "exit" was
  // typed.
  const std::string& out = con.output();
  size_t at = out.find(kPrompt);
  return at == std::string::npos ? "<no prompt>"
                                 : out.substr(at + kPrompt.size());
}

// One flat directory in memory with faults to inject, and a count of opens.
struct SaveRun {
  // Members are built in the order declared, and each disk is handed a pointer to the one before
  // it, so this order must stay. files refers into memory and is already used in the constructor's
  // body.
  MemoryDisk memory;
  IoCounts io;
  CountingDisk counting{&memory, &io};
  FaultDisk disk{&counting};
  std::map<std::string, std::string>& files = memory.files();
  FakeConsole con;
  explicit SaveRun(std::string script) : con(std::move(script)) {
    files["TEMP.QVX"] = everyByteCatalogue(60);
  }
  void save() {
    ScopedDisk useDisk(&disk);
    ScopedConsole useConsole(&con);
    EXPECT_EQ(saveFile(), 0);
  }
};

}  // namespace

TEST(SaveFile, CopiesUnderTheTypedNameWithTheSuffix) {
  struct Case {
    const char* script;
    const char* fileName;
  };
  // Only lower-case "exit" leaves, so "EXIT" is a name like any other. One word is read and the
  // rest of its line dropped, and eight characters is the longest name accepted.
  const Case cases[] = {
      {"EXIT\nk", "EXIT.QVX"},
      {"song\nk", "song.QVX"},
      {"  \n\n  first second third\nk", "first.QVX"},
      {"ABCDEFGH\nk", "ABCDEFGH.QVX"},
      {"a1_$~-!'\nk", "a1_$~-!'.QVX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SaveRun run(c.script);
    run.save();
    EXPECT_EQ(run.con.screens().size(), 2u);
    EXPECT_EQ(afterPrompt(run.con),
              std::string("\n\tFile \"TEMP.QVX\" copied to \"") + c.fileName +
                  "\". \n\n\tPress any key to return to main menu.\n\t");
    ASSERT_EQ(run.files.size(), 2u);  // no temporary file left behind
    EXPECT_EQ(run.files[upperCase(c.fileName)], everyByteCatalogue(60));
    EXPECT_EQ(run.files["TEMP.QVX"], everyByteCatalogue(60));
    EXPECT_EQ(run.con.pending(), "");  // the key was read
  }
}

TEST(SaveFile, ReplacesAnOlderCopy) {
  SaveRun run("old\nk");
  run.files["OLD.QVX"] = "an older, longer catalogue of other songs";
  run.save();
  EXPECT_EQ(run.files["OLD.QVX"], everyByteCatalogue(60));
  EXPECT_EQ(run.files.size(), 2u);
}

TEST(SaveFile, ExitReturnsAtOnce) {
  // The first word alone decides; "more" is dropped with the rest of the line.
  SaveRun run("exit more\nk");
  run.save();
  EXPECT_EQ(afterPrompt(run.con), "");
  EXPECT_EQ(run.con.pending(), "k");  // no key awaited
  EXPECT_EQ(run.counting.numOpens, 0);
}

TEST(SaveFile, MissingWorkingCatalogue) {
  SaveRun run("name\nk");
  // Takes away the catalogue that the constructor put there. The failed copy must not leave an
  // empty NAME.QVX behind either.
  run.files.clear();
  run.save();
  EXPECT_EQ(afterPrompt(run.con), "Failed to open TEMP.QVX\n\t");
  EXPECT_TRUE(run.files.empty());
  EXPECT_EQ(run.con.pending(), "");
}

TEST(SaveFile, RefusesNamesThatAreNotPlain) {
  struct Case {
    const char* script;
    const char* words;
  };
  // Nine letters is the shortest name refused for its length. The literal with \x01 is split in
  // two because a hex escape would otherwise take the B after it as one more digit. Device names
  // and TEMP are refused in any mix of upper and lower case.
  const Case cases[] = {
      {"ABCDEFGHI\n", "longer than 8 letters"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", "longer than 8 letters"},
      {"C:NAME\n", "not a plain file name"},
      {"..\\UP\n", "not a plain file name"},
      {"A/B\n", "not a plain file name"},
      {"*\n", "not a plain file name"},
      {"NA?E\n", "not a plain file name"},
      {"A.B\n", "not a plain file name"},
      {"A+B\n", "not a plain file name"},
      {"A\"B\n", "not a plain file name"},
      {"A\x01"
       "B\n",
       "not a plain file name"},
      {"caf\xc3\xa9\n", "not a plain file name"},
      {"con\n", "not a plain file name"},
      {"Lpt1\n", "not a plain file name"},
      {"COM9\n", "not a plain file name"},
      {"TEMP\n", "TEMP is the working catalogue"},
      {"temp\n", "TEMP is the working catalogue"},
      {"tEmP\n", "TEMP is the working catalogue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SaveRun run(std::string(c.script) + "k");
    run.save();
    const std::string said = afterPrompt(run.con);
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
    EXPECT_NE(said.find("Nothing was saved."), std::string::npos) << said;
    EXPECT_EQ(said.find("copied"), std::string::npos) << said;
    EXPECT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files["TEMP.QVX"], everyByteCatalogue(60));
    EXPECT_EQ(run.con.pending(), "");
  }
}

TEST(SaveFile, NamesThatOnlyLookLikeDevicesAreFine) {
  // COM and LPT are devices only with a single digit from 1 to 9 after them, which rules out COM0
  // and LPT10. The other device names count only as the whole word, so CONS and NULL pass.
  for (const char* name : {"CONS", "COM", "COM0", "LPT10", "AUXI", "NULL"}) {
    SCOPED_TRACE(name);
    SaveRun run(std::string(name) + "\nk");
    run.save();
    EXPECT_EQ(run.files.count(upperCase(name) + ".QVX"), 1u);
  }
}

TEST(SaveFile, FailedCopyLeavesNoPartFileAndKeepsTheOlderOne) {
  struct Case {
    const char* what;
    const char* reason;
    void (*inject)(FaultDisk*);
  };
  constexpr const char* kFull = "the disk is full.";
  constexpr const char* kDenied = "permission denied.";
  constexpr const char* kReadOnly = "the disk is read-only.";
  constexpr const char* kLimit = "the file-size limit was reached.";
  constexpr const char* kOther = "the system reported an error.";
  // The faults strike at different steps: creating the file, writing, closing, reading the
  // catalogue and renaming. The two cases that set no error of their own expect the general words.
  const Case cases[] = {
      {"cannot create", kDenied,
       [](FaultDisk* d) {
         d->failCreate = true;
         d->error = PlatformError::kNoAccess;
       }},
      {"disk full mid-way", kFull,
       [](FaultDisk* d) {
         d->writing.writeRoom = 5000;
         d->writing.error = PlatformError::kNoSpace;
       }},
      {"disk full at once", kFull,
       [](FaultDisk* d) {
         d->writing.writeRoom = 0;
         d->writing.error = PlatformError::kNoSpace;
       }},
      {"over the file-size limit", kLimit,
       [](FaultDisk* d) {
         d->writing.writeRoom = 100;
         d->writing.error = PlatformError::kTooLarge;
       }},
      {"last flush lost", kOther,
       [](FaultDisk* d) { d->writing.failClose = true; }},
      {"catalogue unreadable mid-way", kOther,
       [](FaultDisk* d) { d->reading.readRoom = 5000; }},
      {"rename refused", kDenied,
       [](FaultDisk* d) {
         // A refused rename comes after the copying, so this case shows that the older file is not
         // touched before that last step.
         d->failRename = true;
         d->error = PlatformError::kNoAccess;
       }},
      {"read-only disk", kReadOnly,
       [](FaultDisk* d) {
         d->failCreate = true;
         d->error = PlatformError::kReadOnly;
       }},
  };
  for (const Case& c : cases) {
    // An older copy is named only where there is one.
    for (bool older : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (older ? ", older" : ""));
      SaveRun run("Keep\nk");
      if (older) run.files["KEEP.QVX"] = "the older copy";
      c.inject(&run.disk);
      run.save();
      EXPECT_EQ(afterPrompt(run.con),
                std::string("\n\tCould not write \"Keep.QVX\": ") + c.reason +
                    (older ? "\n\tNothing was saved; an older \"Keep.QVX\" "
                             "is unchanged."
                           : "\n\tNothing was saved.") +
                    "\n\n\tPress any key to return to main menu.\n\t");
      // A temporary file left behind by the failed copy would make this count one higher.
      EXPECT_EQ(run.files.size(), older ? 2u : 1u);
      if (older) {
        EXPECT_EQ(run.files["KEEP.QVX"], "the older copy");
      }
      EXPECT_EQ(run.files["TEMP.QVX"], everyByteCatalogue(60));
      EXPECT_EQ(run.con.pending(), "");
    }
  }
}
