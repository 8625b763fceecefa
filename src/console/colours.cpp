/*
 * Chooses monochrome when the BIOS byte at 63h is B4h or the request flag, cleared on reset, is
 * set.
 */
#include "console/colours.h"

#include "platform/vpc.h"

namespace console {

bool monochromeRequested = false;

namespace {
const vpc::ResetHook resetSwitch([] { monochromeRequested = false; });
}  // namespace

bool monochromeColours() {
  constexpr uint8_t kMonoController = 0xB4;
  return vpc::biosByte(0x63) == kMonoController || monochromeRequested;
}

}  // namespace console
