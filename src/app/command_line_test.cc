/*
 * Checks parseCommandLine through tables of argument lists, and wrongUsageText with one string.
 * Each table row leaves out the program's name; the loops put "quavrix" in front, because the
 * parser expects it at argv[0]. The first test covers actions and error texts, the second the
 * values that belong to --build and the path list, and the third the "/?" operand with slashHelp
 * on and off.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line and what must come of it. The file and format count only when the action is not
// kWrongUsage; error is compared in each row and is empty for a good line.
struct Case {
  std::vector<const char*> args;
  Action action;
  std::string file;
  ListFormat format;
  std::string error;
};

TEST(ParseCommandLine, ReadsEachActionAndEveryMistake) {
  // The error texts are compared whole, so rewording a message in the parser means changing its
  // row here. "--vers" shows that an option's name may be shortened, and "-odd.qvx" that the word
  // after --list is its value even with a dash in front.
  const Case cases[] = {
      {{}, Action::kInteractive, "", ListFormat::kTsv, ""},
      {{"--"}, Action::kInteractive, "", ListFormat::kTsv, ""},
      {{"--help"}, Action::kHelp, "", ListFormat::kTsv, ""},
      {{"--vers"}, Action::kVersion, "", ListFormat::kTsv, ""},
      // --help answers before anything after it is looked at.
      {{"--help", "--bogus", "extra"}, Action::kHelp, "", ListFormat::kTsv, ""},
      {{"extra", "--version"}, Action::kVersion, "", ListFormat::kTsv, ""},
      {{"--view", "rock.QVX"}, Action::kView, "rock.QVX", ListFormat::kTsv, ""},
      {{"--list=a.qvx"}, Action::kList, "a.qvx", ListFormat::kTsv, ""},
      {{"--format", "m3u", "--list", "a.qvx"},
       Action::kList,
       "a.qvx",
       ListFormat::kM3u,
       ""},
      {{"--list", "a.qvx", "--format=m3u8"},
       Action::kList,
       "a.qvx",
       ListFormat::kM3u8,
       ""},
      {{"--list", "a.qvx", "--format=json"},
       Action::kList,
       "a.qvx",
       ListFormat::kJson,
       ""},
      {{"--list", "-odd.qvx"}, Action::kList, "-odd.qvx", ListFormat::kTsv, ""},
      {{"--bogus", "--help"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "unrecognized option '--bogus'"},
      {{"/home/ann/Music"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "extra operand '/home/ann/Music'"},
      // Further PATHs of --list follow it as operands.
      {{"--list", "a.qvx", "music", "--format", "m3u"},
       Action::kList,
       "a.qvx",
       ListFormat::kM3u,
       ""},
      {{"--view", "a.qvx", "b.qvx"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "extra operand 'b.qvx'"},
      {{"--build", "music", "extra"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "extra operand 'extra'"},
      {{"--list", "a", "--build", "b"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "options '--list' and '--build' cannot be used together"},
      {{"--each"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "option '--each' goes with '--build'"},
      {{"--build", "m", "--output="},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "option '--output' needs a file name"},
      {{"--build", "m", "--mode", "Base"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "invalid mode 'Base': choose all, base or subdirs"},
      {{"-h"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "invalid option -- 'h'"},
      {{"--list"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "option '--list' requires an argument"},
      {{"--list="},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "option '--list' needs a file name"},
      {{"--view", "a", "--list", "b"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "options '--view' and '--list' cannot be used together"},
      {{"--view", "a", "--format", "json"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "option '--format' goes with '--list'"},
      {{"--list", "a", "--format", "XML"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "invalid format 'XML': choose tsv, json, m3u or m3u8"},
  };
  for (const Case& c : cases) {
    // The pointers refer to string literals, so they stay valid while the parser reads them.
    std::vector<const char*> argv = {"quavrix"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    // Joins the arguments into one line for the trace, so that a failure names the row it came
    // from.
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    CommandLine got =
        parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.error, c.error);
    // A refused line is a fresh CommandLine holding only the action and the error, so its file and
    // format would say nothing about the arguments.
    if (c.action != Action::kWrongUsage) {
      EXPECT_EQ(got.file, c.file);
      EXPECT_EQ(got.format, c.format);
    }
  }
}

// Each row builds "music", so the directory is compared with a constant and the rows hold only
// what varies. Mode 1 is expected both without --mode and with "all". Options may stand before
// --build, as "--mode=subdirs" does.
TEST(ParseCommandLine, BuildTakesItsModeOutputAndEach) {
  struct BuildCase {
    std::vector<const char*> args;
    int16_t mode;
    std::string output;
    bool each;
  } cases[] = {
      {{"--build", "music"}, 1, "", false},
      {{"--build=music", "--mode", "base"}, 2, "", false},
      {{"--mode=subdirs", "--build", "music", "--output", "rock"},
       3,
       "rock",
       false},
      {{"--build", "music", "--each", "--mode=all"}, 1, "", true},
  };
  for (const BuildCase& c : cases) {
    std::vector<const char*> argv = {"quavrix"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLine got =
        parseCommandLine(static_cast<int>(argv.size()), argv.data());
    // An unexpected refusal shows its reason here, since got.error is otherwise not compared in
    // this test.
    SCOPED_TRACE(got.error);
    EXPECT_EQ(got.action, Action::kBuild);
    EXPECT_EQ(got.buildDir, "music");
    EXPECT_EQ(got.mode, c.mode);
    EXPECT_EQ(got.output, c.output);
    EXPECT_EQ(got.each, c.each);
  }
  // "b" is an operand that comes after another option, yet it joins the paths behind "a.qvx". The
  // count 5 passed below must match this array's length.
  const char* list[] = {"quavrix", "--list", "a.qvx", "--format=json", "b"};
  const CommandLine paths = parseCommandLine(5, list);
  EXPECT_EQ(paths.paths, (std::vector<std::string>{"a.qvx", "b"}));
}

// Where "/?" is the system's way of asking for help it is --help, as an
// operand; elsewhere, and as an option's value, it is what it is.
TEST(ParseCommandLine, SlashQuestionMarkIsHelpWhereTheSystemSaysSo) {
  struct SlashCase {
    std::vector<const char*> args;
    bool slashHelp;
    Action action;
    std::string file;
  };
  // The second and third rows differ in where "/?" stands: after "a.qvx" it is an operand and asks
  // for help, but straight after --list it is that option's value. The "--bogus" row shows that a
  // parse error outranks it, and "/h" that no other slash word is help.
  const SlashCase cases[] = {
      {{"/?"}, true, Action::kHelp, ""},
      {{"--list", "a.qvx", "/?"}, true, Action::kHelp, ""},
      {{"--list", "/?"}, true, Action::kList, "/?"},
      {{"/?"}, false, Action::kWrongUsage, ""},
      {{"--bogus", "/?"}, true, Action::kWrongUsage, ""},
      {{"/h"}, true, Action::kWrongUsage, ""},
  };
  for (const SlashCase& c : cases) {
    std::vector<const char*> argv = {"quavrix"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The last argument alone would not tell the two "/?" rows apart, so the trace also says when
    // slashHelp is on.
    SCOPED_TRACE(std::string(c.args.back()) +
                 (c.slashHelp ? " (/? help)" : ""));
    const CommandLine got = parseCommandLine(static_cast<int>(argv.size()),
                                             argv.data(), c.slashHelp);
    EXPECT_EQ(got.action, c.action);
    // Only the kList row has a file to compare; it must be the "/?" that was taken as a value.
    if (c.action == Action::kList) {
      EXPECT_EQ(got.file, c.file);
    }
  }
}

TEST(WrongUsageText, NamesTheProgramAndShowsNoControlBytes) {
  // The escape byte turns into "?", while "[2J" is printable and stays. In the literal, "\x1b"
  // ends at the bracket, which is not a hex digit.
  EXPECT_EQ(wrongUsageText("extra operand 'a\x1b[2Jb'"),
            "quavrix: extra operand 'a?[2Jb'\nTry 'quavrix --help'.\n");
}

}  // namespace
