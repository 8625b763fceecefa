// The printer devices behind LPT1-LPT3: a file or device opened for appending, or a
// command that reads what is printed on its standard input.
#pragma once

#include <memory>
#include <string>

#include "platform/vpc.h"

namespace vpc {

// What a printer receives for the program's code page 437 text. Automatic: a character
// device (a printer port) gets the bytes unchanged, a file or a command gets UTF-8.
// Control characters (form feed, CR, LF ...) pass unchanged either way.
enum class PrintEncoding { Automatic, Cp437, Utf8 };

// `target` as in CORVALIN_LPTn: "|command" pipes into /bin/sh -c command, anything else is
// a path opened for appending (created with mode 0600). The target is opened when first
// used; one that cannot be opened reports time-out and I/O error, never selected. Only a
// device takes the readiness probe; a file or a command is ready when it opens or starts.
std::unique_ptr<PrinterDevice> makePrinter(const std::string& target,
                                           PrintEncoding encoding = PrintEncoding::Automatic);

// Attaches CORVALIN_LPT1..3 to the three ports, in the encoding CORVALIN_PRINT_ENCODING
// names (cp437 or utf-8). LPT1 unset or empty is the spooler, "|lp", when lp is on PATH.
// A port left without a printer, or a bad encoding, is not ready, and its fault says
// which variable to set.
void installPrintersFromEnvironment();

}  // namespace vpc
