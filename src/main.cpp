// The corvalin executable: the command line, then the application on the terminal host,
// or one piece of contact exchange without the screen.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/commandline.h"
#include "contacts/directory.h"
#include "contacts/folderlock.h"
#include "exchange/commands.h"
#include "exchange/sync.h"
#include "app/screens.h"
#include "platform/terminal.h"
#include "platform/vpc_disk.h"

namespace {

// --export, --import or --find, run in the data folder.
int exchange(const corvalin::CommandLine& line) {
  switch (line.action) {
    case corvalin::CommandAction::Export:
      if (line.value != "csv" && line.value != "vcard") return corvalin::exportToFolder(line.value, stdout);
      return corvalin::exportContacts(line.value == "csv" ? corvalin::ExchangeFormat::Csv
                                                          : corvalin::ExchangeFormat::VCard,
                                      stdout);
    case corvalin::CommandAction::Import:
      return corvalin::importContacts(line.value, stdout);
    case corvalin::CommandAction::Sync:
      return corvalin::syncWithFolder({line.value, line.force}, stdout);
    default:
      return corvalin::findContacts(line.value, stdout);
  }
}

// --undo, holding the data folder as every change of corv.dir does.
int undo() {
  corvalin::FolderLock folder;
  std::string said, why;
  if (!corvalin::claimDataFolder(folder, why) || !corvalin::restoreBackup(said, why)) {
    std::fprintf(stderr, "corvalin: nothing restored: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s\n", said.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vpc::failWritesPastSizeLimit();
  corvalin::CommandLine line = corvalin::parseCommandLine(argc, argv);
  switch (line.action) {
    case corvalin::CommandAction::Help:
      std::fputs(corvalin::helpText().c_str(), stdout);
      return 0;
    case corvalin::CommandAction::Version:
      std::printf("corvalin %s\n", CORVALIN_VERSION);
      return 0;
    case corvalin::CommandAction::BadUsage:
      std::fprintf(stderr, "corvalin: %s\n%s", line.problem.c_str(), corvalin::usageText().c_str());
      return 2;
    default:
      break;
  }
  // The file to import, the folder to export to or to sync with, is named from where the
  // command was given, not from --dir.
  const bool exportFolder = line.action == corvalin::CommandAction::Export && line.value != "csv" &&
                            line.value != "vcard";
  if ((line.action == corvalin::CommandAction::Import && line.value != "-") || exportFolder ||
      line.action == corvalin::CommandAction::Sync) {
    std::error_code ignored;
    line.value = std::filesystem::absolute(line.value, ignored).string();
  }
  if (line.folder) {
    if (const auto problem = corvalin::enterFolder(*line.folder)) {
      std::fprintf(stderr, "corvalin: %s\n", problem->c_str());
      const bool twoForFailure =
          line.action == corvalin::CommandAction::Find || line.action == corvalin::CommandAction::Sync;
      return twoForFailure ? 2 : 1;
    }
  }
  if (line.action == corvalin::CommandAction::Undo) return undo();
  if (line.action != corvalin::CommandAction::Run) return exchange(line);
  return vpc::runOnTerminal(static_cast<int>(line.programArgs.size()) - 1, line.programArgs.data(),
                            corvalin::runCorvalin);
}
