// The call screen: dials currentRecord over the modem port or through the dial command,
// shows how the call goes on row 25, and offers logging the call, a memo about it, or the
// way back to the main menu; leaving while the call is in progress hangs up.
#include <string>

#include "app/dialcommand.h"
#include "app/dialing.h"
#include "app/keybar.h"
#include "contacts/calllog.h"
#include "contacts/phonenumber.h"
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

// How the call goes, and port trouble, on the bottom row; the call can still be logged.
void showCallMessage(const std::string& message) { showBottomMessage(message); }

// A call in progress: the modem's dial wait, or the dial command while it runs.
struct Call {
  enum class Kind { None, Modem, Command };
  Kind kind = Kind::None;
  int com = 0;
  int16_t ticksLeft = 0;
  ModemLines lines;
  bool heard = false;  // the modem sent something back
  CommandOutput output;
  std::string shown;    // the command's line now on row 25
  std::string outcome;  // for the log; empty when nothing was dialed
};

const char* const kNotDialed = "Not dialed";

bool nothingToDial(Call& call) {
  if (!dialString.empty()) return false;
  call.outcome = kNotDialed;
  showCallMessage("Nothing dialed: the contact's LD is neither Y nor N");
  return true;
}

// Setup, its pause and the dial command as they always went; the Dial wait that follows
// runs in the call loop, which reads the modem's answers as they come.
void startModemCall(Call& call, int com) {
  if (nothingToDial(call)) return;
  call.outcome = kNotDialed;
  std::string message;
  if (!vpc::serialOpen(com, message)) {
    showCallMessage(message);
    return;
  }
  const std::string setup = setupCommand(config);
  if (!setup.empty()) {
    if (!vpc::serialSendLine(com, setup, message)) {
      showCallMessage(message);
      vpc::serialClose(com);
      return;
    }
    console::waitTicks(18);
  }
  // The setup's own echo and OK are no answer to the call.
  std::string setupAnswer;
  vpc::serialRead(com, setupAnswer);
  if (!vpc::serialSendLine(com, dialString, message)) {
    showCallMessage(message);
    vpc::serialClose(com);
    return;
  }
  call.outcome = "Dialing";
  call.ticksLeft = dialWaitTicks(config);
  if (call.ticksLeft <= 0) {
    vpc::serialClose(com);  // no wait: the port closes at once, as it always did
    call.outcome = "Dialed";
    return;
  }
  showCallMessage("Dialing " + console::trimRight(dialString.substr(4)) + " on COM" +
                  std::to_string(com) + ": pick up the handset.");
  call.kind = Call::Kind::Modem;
  call.com = com;
}

void endModemCall(Call& call) {
  // The line is kept while the user picks up the handset; closing hangs the modem up.
  vpc::serialClose(call.com);
  call.kind = Call::Kind::None;
  if (!call.heard) {
    call.outcome = "No modem answer";
    showCallMessage("The modem sent no answer.");
  } else if (call.outcome == "Dialing") {
    call.outcome = "Dialed";
  }
}

// One tick of the Dial wait: what the modem sent is shown; a failure ends the wait.
void advanceModemCall(Call& call) {
  console::waitTicks(1);
  std::string bytes;
  vpc::serialRead(call.com, bytes);
  for (const std::string& line : call.lines.take(bytes)) {
    const ModemAnswer answer = modemAnswer(line);
    call.heard = true;
    showCallMessage(answer.screen);
    if (!answer.outcome.empty()) call.outcome = answer.outcome;
    if (answer.endsAttempt) {
      endModemCall(call);
      return;
    }
  }
  if (--call.ticksLeft <= 0) endModemCall(call);
}

void startCommandCall(Call& call, const std::string& setting) {
  if (nothingToDial(call)) return;
  call.outcome = kNotDialed;
  const std::string digits = dialDigits(dialString);
  // A number that is no E.164 (a seven-digit custom string) goes as it would be dialed.
  std::string number = e164Number(currentRecord);
  if (number.empty()) number = digits;
  std::vector<std::string> words;
  std::string message;
  if (!dialCommandWords(setting, number, digits, words, message) ||
      !vpc::callStart(words, message)) {
    showCallMessage(message);
    return;
  }
  call.kind = Call::Kind::Command;
  call.outcome = "Calling";
  showCallMessage("Calling " + number + "...");
}

std::string exitText(int status) {
  if (status < 0) return "ended by signal " + std::to_string(-status);
  return "exit status " + std::to_string(status);
}

// The command's newest line on row 25 as it prints; its exit status is the outcome.
void advanceCommandCall(Call& call) {
  const vpc::CallNews news = vpc::callPoll();
  call.output.take(news.output);
  const std::string line = call.output.shown();
  if (!news.ended) {
    if (line != call.shown && !line.empty()) showCallMessage(line);
    call.shown = line;
    return;
  }
  call.kind = Call::Kind::None;
  if (news.status == 0) {
    call.outcome = "Placed";
    showCallMessage(line.empty() ? "The call was placed." : line);
  } else {
    call.outcome = "Failed, " + exitText(news.status);
    showCallMessage("The dial command failed (" + exitText(news.status) + ")" +
                    (line.empty() ? "." : ": " + line));
  }
}

void advanceCall(Call& call) {
  if (call.kind == Call::Kind::Modem) advanceModemCall(call);
  else if (call.kind == Call::Kind::Command) advanceCommandCall(call);
}

// F10 and F4 leave the screen: the modem gets its hang-up, the command is ended.
void hangUp(Call& call) {
  if (call.kind == Call::Kind::Modem) vpc::serialClose(call.com);
  else if (call.kind == Call::Kind::Command) vpc::callStop();
  call.kind = Call::Kind::None;
}

void requestMemo() {
  memoHeader = memoHeaderFor(currentRecord);
  memoRequested = -1;
}

// The button that clicked "F2-Dial" may still be down over "F3-Log Call": fresh presses only.
void callLoop(Call& call) {
  int16_t keyCode = 0;
  FreshPress press;
  for (;;) {
    advanceCall(call);
    MouseSample mouse = MouseSample::now();
    press.filter(mouse);
    const int16_t key = console::getKey();
    if (key < 0) keyCode = int16_t(-key);
    const int16_t place = console::keyBarHit(console::callKeyBarKeys(), mouse);
    const bool logClick = place == console::kKeyF3;
    if (keyCode == console::kScanF3 || logClick) {
      logCall(currentRecord, call.outcome);
      keyCode = 0;
      if (logClick) press.used();
    } else if (keyCode == console::kScanF4 || place == console::kKeyF4) {
      hangUp(call);
      requestMemo();
      return;
    } else if (keyCode == console::kScanF10 || place == console::kKeyF10) {
      hangUp(call);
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
  // However the screen is left, the port is closed and the command ended.
  vpc::CallGuard commandGuard;
  Call call;
  if (const std::string command = dialCommandSetting(); !command.empty()) {
    startCommandCall(call, command);
  } else if (const int com = modemPort(config); com != 0) {
    vpc::SerialPortGuard portGuard(com);
    startModemCall(call, com);
    callLoop(call);
    return;
  } else if (config.modemPort[0] != 'N') {
    showCallMessage("No modem port is set: give the Modem port (1, 2 or N) under Configuration.");
  }
  callLoop(call);
}

}  // namespace corvalin
