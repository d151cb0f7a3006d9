/*
 * Sorts command-line arguments into options and operands in one pass, accepting long names, unique
 * prefixes of them and clusters of short letters. The loop in parseOptions and the two take
 * methods share the cursor Parser::next, so an argument consumed as an option's value is not read
 * again as an argument of its own. The first error ends the pass, and whatever was gathered before
 * it stays in the result beside the message.
 */
#include "options/parse_options.h"

#include <cstring>
#include <string_view>

namespace {

struct Parser {
  int argc;
  const char* const* argv;
  const OptionDef* defs;
  int numDefs;
  int next;  // the argument to read next
  ParsedArgs* out;

  // Returns false so that a caller can record the message and give up in one statement.
  bool fail(std::string message) {
    out->error = std::move(message);
    return false;
  }

  // The option whose long name is `name`, or the one it is a prefix of.
  bool findLong(std::string_view name, const OptionDef** found) {
    const OptionDef* prefixOf = nullptr;
    int numPrefix = 0;
    for (int k = 0; k < numDefs; ++k) {
      std::string_view full = defs[k].name;
      // An exact name wins even after prefixes were counted: with "list" and "list-all" defined,
      // "--list" is the first and "--lis" is ambiguous.
      if (full == name) {
        *found = &defs[k];
        return true;
      }
      if (full.substr(0, name.size()) == name) {
        prefixOf = &defs[k];
        ++numPrefix;
      }
    }
    const std::string shown = "'--" + std::string(name) + "'";
    if (numPrefix == 0) return fail("unrecognized option " + shown);
    if (numPrefix > 1) return fail("option " + shown + " is ambiguous");
    *found = prefixOf;
    return true;
  }

  bool takeLong(std::string_view arg) {
    std::string_view body = arg.substr(2);
    // Only the first equals sign splits: "--out=a=b" gives the value "a=b". Without one, substr
    // takes the whole body as the name.
    const size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionDef* def = nullptr;
    // "--=x" names no option, though "" is a prefix of every name.
    if (name.empty())
      return fail("unrecognized option '" + std::string(arg) + "'");
    if (!findLong(name, &def)) return false;
    const std::string shown = "'--" + std::string(def->name) + "'";
    ParsedOption option{def->id, ""};
    if (equals != std::string_view::npos) {
      if (!def->hasValue) {
        return fail("option " + shown + " doesn't allow an argument");
      }
      // An empty value, as in "--out=", counts as given, so the next argument is left alone.
      option.value = body.substr(equals + 1);
    } else if (def->hasValue) {
      if (next >= argc)
        return fail("option " + shown + " requires an argument");
      // The next argument is taken whatever it looks like, even "--" or one that starts with a
      // dash.
      option.value = argv[next++];
    }
    out->options.push_back(std::move(option));
    return true;
  }

  bool takeShort(std::string_view arg) {
    for (size_t i = 1; i < arg.size(); ++i) {
      const OptionDef* def = nullptr;
      for (int k = 0; k < numDefs && def == nullptr; ++k) {
        // A shortName of 0 marks an option without a short form.
        if (defs[k].shortName != 0 && defs[k].shortName == arg[i]) {
          def = &defs[k];
        }
      }
      const std::string shown = "'" + std::string(1, arg[i]) + "'";
      if (def == nullptr) return fail("invalid option -- " + shown);
      ParsedOption option{def->id, ""};
      if (def->hasValue) {
        // The rest of this argument, or else the next one, is the value.
        if (i + 1 < arg.size()) {
          option.value = arg.substr(i + 1);
        } else if (next < argc) {
          option.value = argv[next++];
        } else {
          return fail("option requires an argument -- " + shown);
        }
        // The value used up the rest of the cluster, so the loop must not go on: if only b takes a
        // value, "-abfoo" is a, then b with "foo".
        out->options.push_back(std::move(option));
        return true;
      }
      out->options.push_back(std::move(option));
    }
    return true;
  }
};

}  // namespace

ParsedArgs parseOptions(int argc, const char* const* argv,
                        const OptionDef* defs, int numDefs) {
  ParsedArgs out;
  Parser p{argc, argv, defs, numDefs, 1, &out};
  bool optionsEnded = false;
  while (p.next < argc) {
    std::string_view arg = argv[p.next++];
    // The size test comes before the indexing and makes "" and a lone "-" operands. After "--"
    // everything is an operand, a second "--" included.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      out.operands.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg[1] == '-' ? !p.takeLong(arg) : !p.takeShort(arg)) {
      break;
    }
  }
  return out;
}
