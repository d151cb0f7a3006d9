/*
 * Turns argv into a CommandLine in stages, and the first stage that objects decides the error
 * shown. parseOptions splits the words into options and operands, takeOptions copies the options
 * into the line and a Given, and combinationError and then valueError judge them together. The
 * order matters: help and version are answered before a parse error is reported, and the operands
 * are placed before the values are checked. The action is set last, once nothing was found wrong.
 */
#include "app/command_line.h"

#include "options/parse_options.h"
#include "platform/console/terminal_text.h"

namespace {

// These ids come back as ParsedOption::id and pick the case in takeOptions. That switch has no
// default, so an option with a row in kOptions but no case would be accepted and ignored.
enum {
  kHelpOption,
  kVersionOption,
  kViewOption,
  kListOption,
  kFormatOption,
  kBuildOption,
  kModeOption,
  kOutputOption,
  kEachOption,
};

// The bool says whether the option takes a value: "--list" alone is an error from the parser,
// while "--each" stands by itself.
constexpr OptionDef kOptions[] = {
    {"help", 0, false, kHelpOption},    {"version", 0, false, kVersionOption},
    {"view", 0, true, kViewOption},     {"list", 0, true, kListOption},
    {"format", 0, true, kFormatOption}, {"build", 0, true, kBuildOption},
    {"mode", 0, true, kModeOption},     {"output", 0, true, kOutputOption},
    {"each", 0, false, kEachOption},
};

// The search modes of the mode menu, by the names the command line gives
// them: 1 the base directory and subdirectories, 2 the base directory
// only, 3 the subdirectories only.
bool modeByName(const std::string& name, int16_t* mode) {
  // The match is exact, so "Base" is refused. An unknown name leaves *mode as it was.
  if (name == "all") *mode = 1;
  if (name == "base") *mode = 2;
  if (name == "subdirs") *mode = 3;
  return name == "all" || name == "base" || name == "subdirs";
}

// Like modeByName, it leaves *format alone when the name is unknown. The names here are repeated
// in kUsageText and in valueError's message, which must change with them.
bool formatByName(const std::string& name, ListFormat* format) {
  if (name == "tsv") *format = ListFormat::kTsv;
  if (name == "json") *format = ListFormat::kJson;
  if (name == "m3u") *format = ListFormat::kM3u;
  if (name == "m3u8") *format = ListFormat::kM3u8;
  return name == "tsv" || name == "json" || name == "m3u" || name == "m3u8";
}

// Starts from a fresh CommandLine, so values read before the mistake do not reach the caller along
// with kWrongUsage.
CommandLine wrong(std::string error) {
  CommandLine line;
  line.action = Action::kWrongUsage;
  line.error = std::move(error);
  return line;
}

// The options given, as they came, before they are checked together.
struct Given {
  // Flags apart from the values, because an empty value also counts as given: "--view=" must be
  // reported as lacking a file name, not taken for no --view at all.
  bool view = false, list = false, build = false;
  bool format = false, mode = false, output = false;
  // Kept as typed until valueError, so that a misplaced option is reported before a misspelt
  // value: "--view a --format XML" is told that --format goes with --list.
  std::string formatName, modeName;
};

// Takes each option into `line` and `given`. True when --help or --version
// came, which ends the reading: line->action says which.
bool takeOptions(const ParsedArgs& parsed, CommandLine* line, Given* given) {
  // Repeats are not errors. A later --view, --build, --format, --mode or --output replaces the
  // earlier value, while each --list adds a path.
  for (const ParsedOption& option : parsed.options) {
    switch (option.id) {
      case kHelpOption:
        line->action = Action::kHelp;
        return true;
      case kVersionOption:
        line->action = Action::kVersion;
        return true;
      case kViewOption:
        given->view = true;
        line->file = option.value;
        break;
      case kListOption:
        given->list = true;
        line->paths.push_back(option.value);
        break;
      case kFormatOption:
        given->format = true;
        given->formatName = option.value;
        break;
      case kBuildOption:
        given->build = true;
        line->buildDir = option.value;
        break;
      case kModeOption:
        given->mode = true;
        given->modeName = option.value;
        break;
      case kOutputOption:
        given->output = true;
        line->output = option.value;
        break;
      case kEachOption:
        line->each = true;
        break;
    }
  }
  return false;
}

// Why the options given do not go together, or "" when they do.
std::string combinationError(const Given& given, const CommandLine& line) {
  // The bools add up as 0 or 1, so a sum of 2 or 3 means a conflict. The message names two
  // options: view if given, else list, then build if given, else list. With all three it names
  // view and build.
  if (given.view + given.list + given.build > 1) {
    return std::string("options '--") + (given.view ? "view" : "list") +
           "' and '--" + (given.build ? "build" : "list") +
           "' cannot be used together";
  }
  if (given.format && !given.list) {
    return "option '--format' goes with '--list'";
  }
  // The first misplaced option in this order is the one named: "--each --mode all" without --build
  // complains of --mode. The flag for --each is in the CommandLine, as it has no value to check.
  for (const auto& [with, name] :
       {std::pair{given.mode, "mode"}, std::pair{given.output, "output"},
        std::pair{line.each, "each"}}) {
    if (with && !given.build) {
      return std::string("option '--") + name + "' goes with '--build'";
    }
  }
  // Both were just found to go with --build, so only their clash with each other is left to test.
  if (given.output && line.each) {
    return "options '--output' and '--each' cannot be used together";
  }
  return "";
}

// Why a value given is empty or not one of its option's names, or "" when
// none is; the format and the mode named are set in *line.
std::string valueError(const Given& given, CommandLine* line) {
  if (given.view && line->file.empty()) {
    return "option '--view' needs a file name";
  }
  // By now the operands have joined the paths, so an empty operand after --list is caught here
  // too.
  for (const std::string& path : line->paths) {
    if (path.empty()) return "option '--list' needs a file name";
  }
  if (given.build && line->buildDir.empty()) {
    return "option '--build' needs a directory";
  }
  if (given.output && line->output.empty()) {
    return "option '--output' needs a file name";
  }
  // The name is looked up only when --format was given; otherwise the default kTsv stays. The same
  // holds for --mode and its default 1.
  if (given.format && !formatByName(given.formatName, &line->format)) {
    return "invalid format '" + given.formatName +
           "': choose tsv, json, m3u or m3u8";
  }
  if (given.mode && !modeByName(given.modeName, &line->mode)) {
    return "invalid mode '" + given.modeName + "': choose all, base or subdirs";
  }
  return "";
}

}  // namespace

// The header's extern declaration gives this const array external linkage, which a const at
// namespace scope would otherwise lack.
const char kUsageText[] =
    "Usage: quavrix\n"
    "  or:  quavrix --view FILE.QVX\n"
    "  or:  quavrix --list PATH... [--format tsv|json|m3u|m3u8]\n"
    "  or:  quavrix --build DIR [--mode all|base|subdirs] [--output FILE]\n"
    "  or:  quavrix --build DIR --each [--mode all|base|subdirs]\n"
    "Catalogue MP3 files and browse the catalogue. Without arguments, the\n"
    "interactive program: menus, the list screen and the detail screen.\n"
    "\n"
    "  --view FILE       browse a saved catalogue on the list and detail\n"
    "                    screens, from the directory the file is in; \"m\"\n"
    "                    ends the program\n"
    "  --list PATH...    write every song to standard output, as one\n"
    "                    listing: of each catalogue PATH, and of each\n"
    "                    directory PATH read from its files at every depth\n"
    "  --format FORMAT   the listing's format: tsv (the default), json, m3u\n"
    "                    or m3u8 (a playlist in UTF-8; m3u is in the ANSI\n"
    "                    code page on Windows)\n"
    "  --build DIR       write the catalogue that menu commands 1 and 2 write\n"
    "                    for DIR: temp.qvx here, or FILE (.QVX added when it\n"
    "                    has no extension)\n"
    "  --mode MODE       what --build searches: all (DIR and its\n"
    "                    subdirectories, the default), base or subdirs\n"
    "  --output FILE     the catalogue --build writes\n"
    "  --each            one catalogue per subdirectory of DIR, here, each\n"
    "                    named after the subdirectory's 8.3 name with .QVX\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "A collection kept as Artist/Album/song.mp3, one catalogue per artist:\n"
    "  quavrix --build ~/Music --each       # ARTIST.QVX for every artist\n"
    "  quavrix --view ARTIST.QVX            # browse one artist\n"
    "  quavrix --list *.QVX --format m3u > all.m3u && mpv --playlist=all.m3u\n"
    "  quavrix --list ~/Music --format json # every song, straight from the "
    "files\n"
    "\n"
    "Exit status: 0 when done, 1 when a catalogue, file or directory cannot\n"
    "be read or a listing or catalogue not written, 2 for a wrong command\n"
    "line or a --build that cannot start (no such directory, a catalogue\n"
    "that cannot be written there).\n";

// QUAVRIX_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
const char kVersionText[] = "quavrix " QUAVRIX_VERSION "\n";

CommandLine parseCommandLine(int argc, const char* const* argv,
                             bool slashHelp) {
  CommandLine line;
  if (argc <= 1) return line;
  ParsedArgs parsed = parseOptions(argc, argv, kOptions, std::size(kOptions));
  Given given;
  // Comes before the error test, so "--help --bogus" shows the help. In "--bogus --help" the
  // reading stopped at the mistake, and the error is reported.
  if (takeOptions(parsed, &line, &given)) return line;
  if (!parsed.error.empty()) return wrong(parsed.error);
  // Only operands are searched, so "--list /?" keeps "/?" as a path. As this precedes the
  // combination checks, "/?" also gets the help when the other options clash.
  if (slashHelp) {
    for (const std::string& operand : parsed.operands) {
      if (operand == "/?") {
        line.action = Action::kHelp;
        return line;
      }
    }
  }
  // The PATHs of --list may follow it as operands; nothing else takes any.
  if (given.list) {
    // Values given to --list itself stand before the operands, so "--list a b" yields a, b.
    line.paths.insert(line.paths.end(), parsed.operands.begin(),
                      parsed.operands.end());
  } else if (!parsed.operands.empty()) {
    return wrong("extra operand '" + parsed.operands.front() + "'");
  }
  std::string error = combinationError(given, line);
  if (error.empty()) error = valueError(given, &line);
  if (!error.empty()) return wrong(error);
  // front() has an element here, because given.list is set only together with a push onto paths.
  if (given.list) line.file = line.paths.front();
  // With none of the three, the action stays kInteractive, as for a lone "--". Stray options such
  // as "--mode" were already refused by combinationError.
  line.action = given.view    ? Action::kView
                : given.list  ? Action::kList
                : given.build ? Action::kBuild
                              : line.action;
  return line;
}

// Only the error goes through withoutControls, as it may quote what the user typed. The line ends
// are added afterwards, so they stay as they are.
std::string wrongUsageText(const std::string& error) {
  std::string text = "quavrix: " + withoutControls(error);
  text += "\nTry 'quavrix --help'.\n";
  return text;
}
