// The corvalin executable: the application on the terminal host.
#include <cstdio>
#include <cstring>

#include "app/screens.h"
#include "platform/terminal.h"

namespace {

constexpr const char* kUsage =
    "Usage: corvalin [/B]\n"
    "A full-screen telephone and address directory for the terminal.\n"
    "It keeps its files (corv.dir, corv.cfg, corv.log) in the current directory.\n"
    "\n"
    "  /B          monochrome colours (any letter case, anywhere on the line)\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("corvalin %s\n", CORVALIN_VERSION);
      return 0;
    }
  }
  return vpc::runOnTerminal(argc, argv, corvalin::runCorvalin);
}
