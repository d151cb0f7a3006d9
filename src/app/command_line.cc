#include "app/command_line.h"

#include "options/parse_options.h"
#include "platform/console/terminal_text.h"

namespace {

enum { kHelpOption, kVersionOption, kViewOption, kListOption, kFormatOption };

constexpr OptionDef kOptions[] = {
    {"help", 0, false, kHelpOption},    {"version", 0, false, kVersionOption},
    {"view", 0, true, kViewOption},     {"list", 0, true, kListOption},
    {"format", 0, true, kFormatOption},
};

bool formatByName(const std::string& name, ListFormat* format) {
  if (name == "tsv") *format = ListFormat::kTsv;
  if (name == "json") *format = ListFormat::kJson;
  if (name == "m3u") *format = ListFormat::kM3u;
  return name == "tsv" || name == "json" || name == "m3u";
}

CommandLine wrong(std::string error) {
  CommandLine line;
  line.action = Action::kWrongUsage;
  line.error = std::move(error);
  return line;
}

}  // namespace

const char kUsageText[] =
    "Usage: quavrix\n"
    "  or:  quavrix --view FILE.QVX\n"
    "  or:  quavrix --list FILE.QVX [--format tsv|json|m3u]\n"
    "Catalogue MP3 files and browse the catalogue. Without arguments, the\n"
    "interactive program: menus, the list screen and the detail screen.\n"
    "\n"
    "  --view FILE       browse a saved catalogue on the list and detail\n"
    "                    screens, from the directory the file is in; \"m\"\n"
    "                    ends the program\n"
    "  --list FILE       write every song of a catalogue to standard output\n"
    "  --format FORMAT   the listing's format: tsv (the default), json or "
    "m3u\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Examples:\n"
    "  quavrix --view rock.QVX\n"
    "  quavrix --list rock.qvx --format m3u > rock.m3u\n"
    "\n"
    "Exit status: 0 when done, 1 when the catalogue cannot be read or the\n"
    "listing not written, 2 for a wrong command line.\n";

const char kVersionText[] = "quavrix " QUAVRIX_VERSION "\n";

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  if (argc <= 1) return line;
  ParsedArgs parsed = parseOptions(argc, argv, kOptions, std::size(kOptions));
  bool view = false, list = false, formatGiven = false;
  std::string formatName;
  for (const ParsedOption& option : parsed.options) {
    switch (option.id) {
      case kHelpOption:
        line.action = Action::kHelp;
        return line;
      case kVersionOption:
        line.action = Action::kVersion;
        return line;
      case kViewOption:
        view = true;
        line.file = option.value;
        break;
      case kListOption:
        list = true;
        line.file = option.value;
        break;
      case kFormatOption:
        formatGiven = true;
        formatName = option.value;
        break;
    }
  }
  if (!parsed.error.empty()) return wrong(parsed.error);
  if (!parsed.operands.empty()) {
    return wrong("extra operand '" + parsed.operands.front() + "'");
  }
  if (view && list) {
    return wrong("options '--view' and '--list' cannot be used together");
  }
  if (formatGiven && !list) {
    return wrong("option '--format' goes with '--list'");
  }
  if ((view || list) && line.file.empty()) {
    return wrong(std::string("option '--") + (view ? "view" : "list") +
                 "' needs a file name");
  }
  if (formatGiven && !formatByName(formatName, &line.format)) {
    return wrong("invalid format '" + formatName +
                 "': choose tsv, json or m3u");
  }
  line.action = view ? Action::kView : list ? Action::kList : line.action;
  return line;
}

std::string wrongUsageText(const std::string& error) {
  std::string text = "quavrix: " + withoutControls(error);
  text += "\nTry 'quavrix --help'.\n";
  return text;
}
