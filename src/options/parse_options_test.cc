#include "options/parse_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum { kHelp, kVersion, kView, kVerbose, kFormat };

constexpr OptionDef kOptions[] = {
    {"help", 'h', false, kHelp},    {"version", 'V', false, kVersion},
    {"view", 0, true, kView},       {"verbose", 'v', false, kVerbose},
    {"format", 'f', true, kFormat},
};

struct Case {
  std::vector<const char*> args;  // after the program's name
  std::string options;            // "id" or "id=value", joined by blanks
  std::string operands;           // joined by '|'
  std::string error;
};

std::string joinOptions(const ParsedArgs& parsed) {
  std::string text;
  for (const ParsedOption& o : parsed.options) {
    if (!text.empty()) text += ' ';
    text += std::to_string(o.id);
    if (!o.value.empty()) text += "=" + o.value;
  }
  return text;
}

std::string joinOperands(const ParsedArgs& parsed) {
  std::string text;
  for (const std::string& o : parsed.operands) {
    if (!text.empty()) text += '|';
    text += o;
  }
  return text;
}

TEST(ParseOptions, TakesArgumentsAsGetoptLongDoes) {
  const Case cases[] = {
      {{}, "", "", ""},
      {{"--help"}, "0", "", ""},
      {{"-h", "-V"}, "0 1", "", ""},
      {{"-hV"}, "0 1", "", ""},
      // Long values after '=' or in the next argument, even one like "-x".
      {{"--view=a.qvx"}, "2=a.qvx", "", ""},
      {{"--view", "-odd.qvx"}, "2=-odd.qvx", "", ""},
      {{"--format=", "x"}, "4", "x", ""},
      // Short values glued on or in the next argument.
      {{"-fjson"}, "4=json", "", ""},
      {{"-vf", "m3u"}, "3 4=m3u", "", ""},
      // A unique prefix names its option; an exact name beats longer ones.
      {{"--vers"}, "1", "", ""},
      {{"--h"}, "0", "", ""},
      {{"--view", "a"}, "2=a", "", ""},
      // Operands anywhere, in order; "-" is one; "--" ends the options.
      {{"a", "--help", "b"}, "0", "a|b", ""},
      {{"-", "--", "--help", "-x"}, "", "-|--help|-x", ""},
      {{"--", "--"}, "", "--", ""},
      // Errors, worded as getopt_long words them.
      {{"--bogus"}, "", "", "unrecognized option '--bogus'"},
      {{"--=x"}, "", "", "unrecognized option '--=x'"},
      {{"--ver"}, "", "", "option '--ver' is ambiguous"},
      {{"--help=yes"}, "", "", "option '--help' doesn't allow an argument"},
      {{"--vie"}, "", "", "option '--view' requires an argument"},
      {{"-x"}, "", "", "invalid option -- 'x'"},
      {{"-f"}, "", "", "option requires an argument -- 'f'"},
      // What came before an error is kept; nothing after it is read.
      {{"-h", "a", "--bogus", "b", "-V"},
       "0",
       "a",
       "unrecognized option '--bogus'"},
      {{"-hx"}, "0", "", "invalid option -- 'x'"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    ParsedArgs parsed = parseOptions(static_cast<int>(argv.size()), argv.data(),
                                     kOptions, std::size(kOptions));
    EXPECT_EQ(joinOptions(parsed), c.options);
    EXPECT_EQ(joinOperands(parsed), c.operands);
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
