#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<const char*> args;
  Action action;
  std::string file;
  ListFormat format;
  std::string error;
};

TEST(ParseCommandLine, ReadsEachActionAndEveryMistake) {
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
      {{"--list", "a.qvx", "b.qvx"},
       Action::kWrongUsage,
       "",
       ListFormat::kTsv,
       "extra operand 'b.qvx'"},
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
       "invalid format 'XML': choose tsv, json or m3u"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"quavrix"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    CommandLine got =
        parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.error, c.error);
    if (c.action != Action::kWrongUsage) {
      EXPECT_EQ(got.file, c.file);
      EXPECT_EQ(got.format, c.format);
    }
  }
}

TEST(WrongUsageText, NamesTheProgramAndShowsNoControlBytes) {
  EXPECT_EQ(wrongUsageText("extra operand 'a\x1b[2Jb'"),
            "quavrix: extra operand 'a?[2Jb'\nTry 'quavrix --help'.\n");
}

}  // namespace
