// The corvalin executable: the command line, then the application on the terminal host.
#include <cstdio>

#include "app/commandline.h"
#include "app/screens.h"
#include "platform/terminal.h"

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
    case corvalin::CommandAction::Run:
      break;
  }
  if (line.folder) {
    if (const auto problem = corvalin::enterFolder(*line.folder)) {
      std::fprintf(stderr, "corvalin: %s\n", problem->c_str());
      return 1;
    }
  }
  return vpc::runOnTerminal(static_cast<int>(line.programArgs.size()) - 1, line.programArgs.data(),
                            corvalin::runCorvalin);
}
