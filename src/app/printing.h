// What the printouts of the application share: LPT1, waiting until it is ready, and the
// end of a printout with what went wrong said on row 25.
#pragma once

#include <cstdint>

namespace corvalin {

constexpr int16_t kPrinterPort = 1;

// The not-ready box until LPT1 is ready (true) or Escape is pressed (false); row 25 says
// what keeps the printer from being ready when the machine knows (a variable not set, a
// file that cannot be opened, a command that cannot run).
bool waitUntilPrinterReady();

// Ends the printout, so a printer command finishes its job, and says on row 25, until a
// key, why the printer refused text (`complete` false) or why the command failed.
void endPrintout(bool complete);

}  // namespace corvalin
