// Printer services on LPT1-LPT3 (port 1 = LPT1).
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Sends the text character by character; result -1 when all were accepted, else the
// number accepted before the one that failed (each is tried twice).
void printerWrite(int16_t port, const std::string& text, int16_t& result);
// -1 when the printer accepts a space followed by a backspace, else 0. Only a printer
// port is given them; a file or a command is ready when it opens or starts.
int16_t printerReady(int16_t port);
// The printout is complete: a printer command finishes its job (a spooler submits it).
void printerDone(int16_t port);
// Why the printer stopped taking text, or why what it took may not print (a command that
// failed), in plain words; empty while all is well.
std::string printerFault(int16_t port);

}  // namespace console
