// The printer devices behind LPT1-LPT3: a file or device opened for appending, or a
// command that reads what is printed on its standard input.
#pragma once

#include <memory>
#include <string>

#include "platform/vpc.h"

namespace vpc {

// `target` as in CORVALIN_LPTn: "|command" pipes into /bin/sh -c command, anything else is
// a path opened for appending (created with mode 0600). The target is opened when first
// used; one that cannot be opened reports time-out and I/O error, never selected.
std::unique_ptr<PrinterDevice> makePrinter(const std::string& target);

// Attaches CORVALIN_LPT1..3 to the three ports; an unset or empty variable leaves the port
// without a device (not ready).
void installPrintersFromEnvironment();

}  // namespace vpc
