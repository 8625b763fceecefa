/*
 * Frames a printout: the caller waits here before its first write, then passes on whether its
 * writes were accepted, and hears of trouble in a single message.
 */
#include "app/printing.h"

#include <string>

#include "app/state.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "console/printer.h"

namespace corvalin {

bool waitUntilPrinterReady() {
  while (!console::printerReady(kPrinterPort)) {
    console::printerNotReadyScreen(0);
    if (const std::string why = console::printerFault(kPrinterPort); !why.empty()) showBottomMessage(why);
    if (console::readKey() == console::kKeyEscape) return false;
  }
  return true;
}

void endPrintout(bool complete) {
  console::printerDone(kPrinterPort);
  // Asked after printerDone, so a fault that shows while finishing is reported even when the text
  // was accepted.
  std::string why = console::printerFault(kPrinterPort);
  if (complete && why.empty()) return;
  if (why.empty()) why = "the printer did not take the text";
  showBottomMessage((complete ? "Printing failed: " : "Printing stopped: ") + why + ". Press a key.");
  console::readKey();
}

}  // namespace corvalin
