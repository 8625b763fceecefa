// The corvalin executable: the command line, then the application on the terminal host,
// or one piece of contact exchange without the screen.
#include <cstdio>
#include <filesystem>

#include "app/commandline.h"
#include "exchange/commands.h"
#include "app/screens.h"
#include "platform/terminal.h"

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
    default:
      return corvalin::findContacts(line.value, stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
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
  // The file to import, or the folder to export to, is named from where the command was
  // given, not from --dir.
  const bool exportFolder = line.action == corvalin::CommandAction::Export && line.value != "csv" &&
                            line.value != "vcard";
  if ((line.action == corvalin::CommandAction::Import && line.value != "-") || exportFolder) {
    std::error_code ignored;
    line.value = std::filesystem::absolute(line.value, ignored).string();
  }
  if (line.folder) {
    if (const auto problem = corvalin::enterFolder(*line.folder)) {
      std::fprintf(stderr, "corvalin: %s\n", problem->c_str());
      return line.action == corvalin::CommandAction::Find ? 2 : 1;
    }
  }
  if (line.action != corvalin::CommandAction::Run) return exchange(line);
  return vpc::runOnTerminal(static_cast<int>(line.programArgs.size()) - 1, line.programArgs.data(),
                            corvalin::runCorvalin);
}
