#include "app/one_shot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/testing/fault_disk.h"
#include "platform/testing/memory_disk.h"
#include "platform/testing/string_output.h"

namespace {

std::string catalogueOf(int numSongs) {
  std::string bytes(
      "\x00\x00"
      "C:\\M\0",
      7);
  for (int k = 0; k < numSongs; ++k) {
    MusicRecord r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.fileName, "SONG.MP3");
    uint8_t raw[kRecordSize];
    encodeRecord(r, raw);
    bytes.append(reinterpret_cast<const char*>(raw), kRecordSize);
  }
  return bytes;
}

CommandLine listOf(const char* file) {
  CommandLine command;
  command.action = Action::kList;
  command.file = file;
  return command;
}

TEST(ListCatalogueFile, SaysWhatStoppedTheListing) {
  MemoryDisk memory;
  memory.file("LIST.QVX") = catalogueOf(30);
  FaultDisk faults(&memory);
  ScopedDisk useDisk(&faults);

  StringOutput out, err;
  EXPECT_EQ(listCatalogueFile(listOf("list.qvx"), &out, &err), 0);
  EXPECT_EQ(err.text(), "");

  // A read that fails in the second page of records.
  faults.reading.readRoom = 7 + 15 * kRecordSize;
  StringOutput cutOut, cutErr;
  EXPECT_EQ(listCatalogueFile(listOf("list.qvx"), &cutOut, &cutErr), 1);
  EXPECT_EQ(cutErr.text(), "quavrix: list.qvx: input/output error\n");
  faults.reading.readRoom = -1;

  StringOutput gone(500, StringOutput::Fault::kReaderGone), goneErr;
  EXPECT_EQ(listCatalogueFile(listOf("list.qvx"), &gone, &goneErr), 0);
  EXPECT_EQ(goneErr.text(), "");

  StringOutput full(500, StringOutput::Fault::kNoSpace), fullErr;
  EXPECT_EQ(listCatalogueFile(listOf("list.qvx"), &full, &fullErr), 1);
  EXPECT_EQ(fullErr.text(),
            "quavrix: write error: no space left on the device\n");
}

TEST(AnswerAtOnce, HelpVersionAndMistakesOnTheirStreams) {
  const char* args[] = {"quavrix", "--help"};
  StringOutput out, err;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &out, &err), 0);
  EXPECT_EQ(out.text(), kUsageText);
  EXPECT_EQ(err.text(), "");

  args[1] = "--bogus";
  StringOutput wrongOut, wrongErr;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &wrongOut, &wrongErr), 2);
  EXPECT_EQ(wrongOut.text(), "");
  EXPECT_EQ(wrongErr.text(),
            "quavrix: unrecognized option '--bogus'\n"
            "Try 'quavrix --help'.\n");

  args[1] = "--version";
  StringOutput full(4, StringOutput::Fault::kNoSpace), fullErr;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &full, &fullErr), 1);
  EXPECT_EQ(fullErr.text(),
            "quavrix: write error: no space left on the device\n");
  StringOutput gone(4, StringOutput::Fault::kReaderGone), goneErr;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &gone, &goneErr), 0);
  EXPECT_EQ(goneErr.text(), "");
}

TEST(CatalogueFaultText, OneLineForEachFault) {
  struct Case {
    CatalogueFault fault;
    PlatformError error;
    int16_t count;
    const char* line;
  } cases[] = {
      {CatalogueFault::kCannotOpen, PlatformError::kNotFound, 0,
       "quavrix: a\x1b.qvx: no such file\n"},
      {CatalogueFault::kCannotOpen, PlatformError::kNoAccess, 0,
       "quavrix: a\x1b.qvx: permission denied\n"},
      {CatalogueFault::kCannotOpen, PlatformError::kNotFile, 0,
       "quavrix: a\x1b.qvx: not a file\n"},
      {CatalogueFault::kCannotRead, PlatformError::kOther, 0,
       "quavrix: a\x1b.qvx: input/output error\n"},
      {CatalogueFault::kNoHeader, PlatformError::kNone, 0,
       "quavrix: a\x1b.qvx: not a Quavrix catalogue (too short for a "
       "header)\n"},
      {CatalogueFault::kBadCount, PlatformError::kNone, 101,
       "quavrix: a\x1b.qvx: not a Quavrix catalogue (its header counts 101 "
       "subdirectories; 0 to 100 are possible)\n"},
      {CatalogueFault::kUnterminated, PlatformError::kNone, 0,
       "quavrix: a\x1b.qvx: not a Quavrix catalogue (a name of its header "
       "has no end)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CatalogueCheck check;
    check.fault = c.fault;
    check.error = c.error;
    check.count = c.count;
    std::string line = c.line;
    line[line.find('\x1b')] = '?';  // no control byte reaches the terminal
    EXPECT_EQ(catalogueFaultText("a\x1b.qvx", check), line);
  }
}

}  // namespace
