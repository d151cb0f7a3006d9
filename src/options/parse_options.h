// Command-line parsing in the GNU manner, for both programs: long options
// ("--name", "--name=value", "--name value", a unique prefix of a name),
// short ones ("-x", "-xVALUE", "-x VALUE", grouped flags), operands anywhere
// (kept in order), "--" ending the options and "-" taken as an operand.
#ifndef QUAVRIX_OPTIONS_PARSE_OPTIONS_H_
#define QUAVRIX_OPTIONS_PARSE_OPTIONS_H_

#include <string>
#include <vector>

struct OptionDef {
  const char* name;  // the long name without "--"
  char shortName;    // 0 when the option has none
  bool hasValue;     // takes a required value
  int id;
};

struct ParsedOption {
  int id;
  std::string value;  // empty for an option without a value
};

struct ParsedArgs {
  // The options met before any error, in command-line order.
  std::vector<ParsedOption> options;
  std::vector<std::string> operands;
  // Empty, or the first error as a line without the program's name, worded
  // as getopt_long words it: "unrecognized option '--foo'".
  std::string error;
};

// Parses argv[1..argc). Stops at the first error.
ParsedArgs parseOptions(int argc, const char* const* argv,
                        const OptionDef* defs, int numDefs);

#endif  // QUAVRIX_OPTIONS_PARSE_OPTIONS_H_
