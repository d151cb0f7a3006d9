/*
 * Carries out the command-line actions that bypass the menus and turns each outcome into an exit
 * status: 0 for success, 1 for a failure, 2 for wrong usage. answerAtOnce takes whatever is
 * neither help nor a mistake for the version, so answersAtOnce has to be asked first.
 * viewCatalogueFile changes the current directory, checks the catalogue there and only then starts
 * the screens, so a failure is one line on err before viewData runs.
 */
#include "app/one_shot.h"

#include <memory>

#include "app/menu.h"
#include "browse/view_data.h"
#include "platform/console/terminal_text.h"
#include "platform/platform.h"
#include "screen/error_words.h"

namespace {

std::string writeErrorText(const Output& out) {
  return std::string("quavrix: write error: ") +
         commandLineError(out.lastError()) + "\n";
}

int fail(Output* err, const std::string& line) {
  err->write(line);
  err->flush();
  return 1;
}

}  // namespace

bool answersAtOnce(const CommandLine& command) {
  return command.action == Action::kHelp ||
         command.action == Action::kVersion ||
         command.action == Action::kWrongUsage;
}

int answerAtOnce(const CommandLine& command, Output* out, Output* err) {
  if (command.action == Action::kWrongUsage) {
    err->write(wrongUsageText(command.error));
    err->flush();
    return 2;
  }
  out->write(command.action == Action::kHelp ? kUsageText : kVersionText);
  // A reader that has closed its end early wants no more text, so that counts as success and err
  // stays silent.
  if (out->flush() || out->readerGone()) return 0;
  // A failed write of the help (a full disk) is an error like any other.
  return fail(err, writeErrorText(*out));
}

std::string catalogueFaultText(const std::string& file,
                               const CatalogueCheck& check) {
  std::string line = "quavrix: " + withoutControls(file) + ": ";
  switch (check.fault) {
    case CatalogueFault::kCannotOpen:
    case CatalogueFault::kCannotRead:
      line += commandLineError(check.error);
      break;
    case CatalogueFault::kNoHeader:
      line += "not a Quavrix catalogue (too short for a header)";
      break;
    case CatalogueFault::kBadCount:
      line += "not a Quavrix catalogue (its header counts " +
              std::to_string(check.count) +
              " subdirectories; 0 to 100 are possible)";
      break;
    case CatalogueFault::kUnterminated:
      line += "not a Quavrix catalogue (a name of its header has no end)";
      break;
    case CatalogueFault::kNone:
      break;
  }
  return line + "\n";
}

int viewCatalogueFile(const CommandLine& command, Output* err) {
  // The screens open the catalogue by its name, from its own directory.
  const std::string& file = command.file;
  const size_t slash = file.find_last_of("/\\");
  const std::string name =
      slash == std::string::npos ? file : file.substr(slash + 1);
  if (slash != std::string::npos) {
    // For "/a.qvx" the slash is itself the directory and is kept; for "x/a.qvx" the directory is
    // "x" and the name "a.qvx".
    const std::string dir =
        slash == 0 ? file.substr(0, 1) : file.substr(0, slash);
    if (!disk().changeDir(dir.c_str())) {
      // openCatalogue has not run yet, so the result is filled in by hand to get the same wording
      // as for a catalogue that cannot be opened.
      CatalogueCheck check;
      check.fault = CatalogueFault::kCannotOpen;
      check.error = disk().lastError();
      return fail(err, catalogueFaultText(file, check));
    }
  }
  CatalogueHeader header;
  CatalogueCheck check;
  std::unique_ptr<File> catalogue =
      openCatalogue(name.c_str(), &header, &check);
  if (!catalogue) return fail(err, catalogueFaultText(file, check));
  // Opened only for the check: viewData is given the name, not this file.
  catalogue->close();
  viewData(name.c_str());
  exitMessage();
  return 0;
}
