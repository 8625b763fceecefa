// The call screen: dials currentRecord over the modem port, then offers logging the
// call, a memo about it, or the way back to the main menu.
#include <string>

#include "app/dialing.h"
#include "app/records.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/timing.h"
#include "console/video.h"
#include "platform/serial.h"

namespace corvalin {

namespace {

constexpr int16_t kKeyBarRow = 24;
constexpr int16_t kMessageRow = 25;
constexpr int16_t kScanF3 = 61, kScanF4 = 62, kScanF10 = 68;

// Port trouble goes on the bottom row; the call can still be logged or a memo written.
void showCallMessage(const std::string& message) {
  std::string line = " " + message;
  line.resize(80, ' ');
  const bool mono = screenColours.attribute[0] == 0x70;
  console::printAt(line, kMessageRow, 1, mono ? 0x70 : 0x4F);
}

void dialContact() {
  const int com = modemPort(config);
  if (com == 0) return;
  if (dialString.empty()) {
    showCallMessage("Nothing dialed: the contact's LD is neither Y nor N");
    return;
  }
  vpc::SerialPort port;
  std::string message;
  if (!vpc::openSerialPort(com, port, message)) {
    showCallMessage(message);
    return;
  }
  vpc::SerialPortGuard guard(port);
  const std::string setup = setupCommand(config);
  if (!setup.empty()) {
    if (!vpc::sendSerialLine(port, setup, message)) {
      showCallMessage(message);
      return;
    }
    console::waitTicks(18);
  }
  if (!vpc::sendSerialLine(port, dialString, message)) {
    showCallMessage(message);
    return;
  }
  // The line is kept while the user picks up the handset; closing hangs the modem up.
  console::waitTicks(dialWaitTicks(config));
}

void requestMemo() {
  memoHeader = memoHeaderFor(currentRecord);
  memoRequested = -1;
}

// Only a press that began on this screen acts: the button that clicked "F2-Dial" may
// still be down over "F3-Log Call", and a held button must log one call, not many.
void callLoop() {
  int16_t keyCode = 0;
  bool seenUp = false;
  for (;;) {
    int16_t col = 0, row = 0, buttons = 0;
    console::mouseState(col, row, buttons);
    if (buttons == 0) seenUp = true;
    const int16_t key = console::getKey();
    if (key < 0) keyCode = int16_t(-key);
    const bool click = seenUp && buttons == 1 && row == kKeyBarRow;
    if (keyCode == kScanF3 || (click && col >= 15 && col <= 25)) {
      appendCallLogEntry(currentRecord);
      keyCode = 0;
      if (click) seenUp = false;
    } else if (keyCode == kScanF4 || (click && col >= 36 && col <= 42)) {
      requestMemo();
      return;
    } else if (keyCode == kScanF10 || (click && col >= 53 && col <= 65)) {
      return;
    }
  }
}

}  // namespace

void callScreen() {
  console::callKeyBar(0);
  memoRequested = 0;
  callRequested = 0;
  if (memoOnly) {
    memoOnly = 0;
    requestMemo();
    return;
  }
  dialString = dialCommand(config, currentRecord);
  dialContact();
  callLoop();
}

}  // namespace corvalin
