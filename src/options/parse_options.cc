#include "options/parse_options.h"

#include <cstring>
#include <string_view>

namespace {

struct Parser {
  int argc;
  const char* const* argv;
  const OptionSpec* specs;
  int numSpecs;
  int next;  // the argument to read next
  ParsedArgs* out;

  bool fail(std::string message) {
    out->error = std::move(message);
    return false;
  }

  // The option whose long name is `name`, or the one it is a prefix of.
  bool findLong(std::string_view name, const OptionSpec** found) {
    const OptionSpec* prefixOf = nullptr;
    int numPrefix = 0;
    for (int k = 0; k < numSpecs; ++k) {
      std::string_view full = specs[k].name;
      if (full == name) {
        *found = &specs[k];
        return true;
      }
      if (full.substr(0, name.size()) == name) {
        prefixOf = &specs[k];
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
    const size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionSpec* spec = nullptr;
    if (!findLong(name, &spec)) return false;
    const std::string shown = "'--" + std::string(spec->name) + "'";
    ParsedOption option{spec->id, ""};
    if (equals != std::string_view::npos) {
      if (!spec->hasValue) {
        return fail("option " + shown + " doesn't allow an argument");
      }
      option.value = body.substr(equals + 1);
    } else if (spec->hasValue) {
      if (next >= argc)
        return fail("option " + shown + " requires an argument");
      option.value = argv[next++];
    }
    out->options.push_back(std::move(option));
    return true;
  }

  bool takeShort(std::string_view arg) {
    for (size_t i = 1; i < arg.size(); ++i) {
      const OptionSpec* spec = nullptr;
      for (int k = 0; k < numSpecs && spec == nullptr; ++k) {
        if (specs[k].shortName != 0 && specs[k].shortName == arg[i]) {
          spec = &specs[k];
        }
      }
      const std::string shown = "'" + std::string(1, arg[i]) + "'";
      if (spec == nullptr) return fail("invalid option -- " + shown);
      ParsedOption option{spec->id, ""};
      if (spec->hasValue) {
        // The rest of this argument, or else the next one, is the value.
        if (i + 1 < arg.size()) {
          option.value = arg.substr(i + 1);
        } else if (next < argc) {
          option.value = argv[next++];
        } else {
          return fail("option requires an argument -- " + shown);
        }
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
                        const OptionSpec* specs, int numSpecs) {
  ParsedArgs out;
  Parser p{argc, argv, specs, numSpecs, 1, &out};
  bool optionsEnded = false;
  while (p.next < argc) {
    std::string_view arg = argv[p.next++];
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
