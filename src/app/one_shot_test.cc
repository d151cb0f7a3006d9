/*
 * Checks the exit status and both streams for the actions that need no disk, and the wording for
 * the catalogue faults. String outputs take the place of the two streams, some of them set to
 * fail. The expected texts are whole lines, so a changed word or a missing line end shows.
 */
#include "app/one_shot.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/string_output.h"

namespace {

TEST(AnswerAtOnce, HelpVersionAndMistakesOnTheirStreams) {
  const char* args[] = {"quavrix", "--help"};
  StringOutput out, err;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &out, &err), 0);
  EXPECT_EQ(out.text(), kUsageText);
  EXPECT_EQ(err.text(), "");

  // args is changed in place and parsed anew for each call, while each call gets fresh outputs, so
  // text left by one cannot satisfy the check on another.
  args[1] = "--bogus";
  StringOutput wrongOut, wrongErr;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &wrongOut, &wrongErr), 2);
  EXPECT_EQ(wrongOut.text(), "");
  EXPECT_EQ(wrongErr.text(),
            "quavrix: unrecognized option '--bogus'\n"
            "Try 'quavrix --help'.\n");

  args[1] = "--version";
  // The same text fails to go out twice: for want of space that is an error with status 1, but for
  // a reader that has left it is a quiet success.
  StringOutput full(4, StringOutput::Fault::kNoSpace), fullErr;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &full, &fullErr), 1);
  EXPECT_EQ(fullErr.text(),
            "quavrix: write error: no space left on the device\n");
  StringOutput gone(4, StringOutput::Fault::kReaderGone), goneErr;
  EXPECT_EQ(answerAtOnce(parseCommandLine(2, args), &gone, &goneErr), 0);
  EXPECT_EQ(goneErr.text(), "");
}

TEST(CatalogueFaultText, OneLineForEachFault) {
  // error matters only to the open and read faults, and count only to kBadCount, where 101 is the
  // first value above the range.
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
