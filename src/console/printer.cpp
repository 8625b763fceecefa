#include "console/printer.h"

#include <algorithm>

#include "platform/vpc.h"

namespace console {

namespace {

// Selected, and none of out-of-paper, I/O error, time-out or bits 1-2; busy and
// acknowledge do not matter.
bool accepted(uint8_t status) { return ((status | 0x80) & 0xBF) == 0x90; }

bool validPort(int16_t port) { return port >= 1 && port <= 3; }

bool offer(int16_t port, uint8_t ch) {
  return validPort(port) && accepted(vpc::printerPrint(port - 1, ch));
}

bool probe(int16_t port, uint8_t ch) {
  return validPort(port) && accepted(vpc::printerProbe(port - 1, ch));
}

}  // namespace

void printerWrite(int16_t port, const std::string& text, int16_t& result) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t ch = uint8_t(text[i]);
    if (!offer(port, ch) && !offer(port, ch)) {
      // Capped so a very long text can never come out as -1, "all accepted".
      result = int16_t(std::min<size_t>(i, 0x7FFF));
      return;
    }
  }
  result = -1;
}

int16_t printerReady(int16_t port) {
  return (probe(port, ' ') && probe(port, '\b')) ? -1 : 0;
}

void printerDone(int16_t port) {
  if (validPort(port)) vpc::printerEndJob(port - 1);
}

std::string printerFault(int16_t port) {
  return validPort(port) ? vpc::printerFault(port - 1) : std::string();
}

}  // namespace console
