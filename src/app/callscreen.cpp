// The call screen: dials currentRecord over the modem port, then offers logging the
// call, a memo about it, or the way back to the main menu.
#include <string>

#include "app/dialing.h"
#include "app/keybar.h"
#include "contacts/calllog.h"
#include "app/screens.h"
#include "app/state.h"
#include "console/builtin_screens.h"
#include "console/keyboard.h"
#include "console/saveunder.h"
#include "console/text.h"
#include "console/timing.h"
#include "console/video.h"
#include "platform/vpc.h"

namespace corvalin {

namespace {

// Port trouble goes on the bottom row; the call can still be logged or a memo written.
void showCallMessage(const std::string& message) { showBottomMessage(message); }

void dialContact() {
  const int com = modemPort(config);
  if (com == 0) {
    if (config.modemPort[0] != 'N')
      showCallMessage("No modem port is set: give the Modem port (1, 2 or N) under Configuration.");
    return;
  }
  if (dialString.empty()) {
    showCallMessage("Nothing dialed: the contact's LD is neither Y nor N");
    return;
  }
  std::string message;
  vpc::SerialPortGuard guard(com);
  if (!vpc::serialOpen(com, message)) {
    showCallMessage(message);
    return;
  }
  const std::string setup = setupCommand(config);
  if (!setup.empty()) {
    if (!vpc::serialSendLine(com, setup, message)) {
      showCallMessage(message);
      return;
    }
    console::waitTicks(18);
  }
  if (!vpc::serialSendLine(com, dialString, message)) {
    showCallMessage(message);
    return;
  }
  // The line is kept while the user picks up the handset; closing hangs the modem up.
  const console::SavedBlock bottomRow(25, 1, 25, 80);
  showCallMessage("Dialing " + console::trimRight(dialString.substr(4)) + " on COM" +
                  std::to_string(com) + ": pick up the handset.");
  console::waitTicks(dialWaitTicks(config));
  bottomRow.restore();
}

void requestMemo() {
  memoHeader = memoHeaderFor(currentRecord);
  memoRequested = -1;
}

// The button that clicked "F2-Dial" may still be down over "F3-Log Call": fresh presses only.
void callLoop() {
  int16_t keyCode = 0;
  FreshPress press;
  for (;;) {
    MouseSample mouse = MouseSample::now();
    press.filter(mouse);
    const int16_t key = console::getKey();
    if (key < 0) keyCode = int16_t(-key);
    const int16_t place = console::keyBarHit(console::callKeyBarKeys(), mouse);
    const bool logClick = place == console::kKeyF3;
    if (keyCode == console::kScanF3 || logClick) {
      logCall(currentRecord);
      keyCode = 0;
      if (logClick) press.used();
    } else if (keyCode == console::kScanF4 || place == console::kKeyF4) {
      requestMemo();
      return;
    } else if (keyCode == console::kScanF10 || place == console::kKeyF10) {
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
