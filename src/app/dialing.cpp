/*
 * Builds the dial and setup commands from the stored settings and a contact, and puts the modem's
 * replies into words. ModemLines::take cuts bytes into whole lines; modemAnswer looks a line up in
 * kResultCodes for its meaning, and answerFor takes the wording from kResultWords. dialDigits
 * relies on the four-character head that dialCommand writes, so the two must change together.
 */
#include "app/dialing.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "console/numbers.h"

namespace corvalin {

std::string dialString;

namespace {

bool allBlank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

// A custom string wins over the LD code and is sent with its blanks and without a prefix.
std::string dialCommand(const ConfigRecord& config, const ContactRecord& record) {
  const std::string head = "ATD" + fieldText(config.dialingMode);
  const std::string custom = fieldText(record.customDial);
  if (!allBlank(custom)) return head + custom;
  const std::string phone = fieldText(record.phone);
  if (record.ld[0] == 'Y')
    return head + withoutBlanks(fieldText(config.longDistancePrefix)) + "1" + phone;
  // The phone text must have at least 11 characters; with 14, the cut starts at index 3.
  if (record.ld[0] == 'N')
    return head + withoutBlanks(fieldText(config.localPrefix)) + phone.substr(phone.size() - 11);
  return "";
}

std::string setupCommand(const ConfigRecord& config) {
  const std::string setup = fieldText(config.modemSetup);
  // With no blank, find gives npos and the whole text is kept.
  return setup.substr(0, setup.find(' '));
}

int16_t dialWaitTicks(const ConfigRecord& config) {
  // Three characters of text, so at most 999 seconds, whatever the file holds.
  const double seconds = std::min(console::leadingNumber(fieldText(config.dialWait)), 999.0);
  if (!(seconds > 0)) return 0;
  // The cap keeps the result inside int16_t: 999 * 18 is 17982. A wait of 45 seconds gives 810
  // ticks.
  return int16_t(std::lround(seconds * 18));
}

int modemPort(const ConfigRecord& config) {
  if (config.modemPort[0] == '1') return 1;
  if (config.modemPort[0] == '2') return 2;
  return 0;
}

// ATDT9,1 555 0100 gives 9,15550100; a command with nothing after its head gives an empty string.
std::string dialDigits(const std::string& dialString) {
  // "ATD" and the one-letter dialing mode come first in every command built above.
  return dialString.size() > 4 ? withoutBlanks(dialString.substr(4)) : "";
}

namespace {

struct ResultWords {
  ModemResult result;
  const char* screen;
  const char* outcome;
  bool endsAttempt;
};

// Echo has an empty outcome, so it leaves the call log as it was. A result without a row here
// would come back from answerFor as a default ModemAnswer, with no text.
constexpr ResultWords kResultWords[] = {
    {ModemResult::Ok, "The modem has dialed.", "Dialed", false},
    {ModemResult::Connect, "Connected.", "Connected", false},
    {ModemResult::Ring, "The telephone is ringing.", "Ringing", false},
    {ModemResult::NoCarrier, "The call did not get through (no carrier).", "No carrier", true},
    {ModemResult::Error, "The modem did not take the dial command.", "Modem error", true},
    {ModemResult::NoDialtone, "There is no dial tone: is the telephone line plugged in?",
     "No dial tone", true},
    {ModemResult::Busy, "The line is busy.", "Busy", true},
    {ModemResult::NoAnswer, "Nobody answers.", "No answer", true},
    {ModemResult::Echo, "The modem is dialing.", "", false},
};

// The verbal codes (and the spellings some modems use), then the numeric ones: 5 is the
// CONNECT 1200 of the modems that keep CONNECT alone for 300 baud.
struct ResultCode {
  const char* text;
  ModemResult result;
  const char* speed;
};

// The texts are upper case because modemAnswer compares them with an upper-cased, trimmed line.
constexpr ResultCode kResultCodes[] = {
    {"OK", ModemResult::Ok, ""},           {"CONNECT", ModemResult::Connect, ""},
    {"RING", ModemResult::Ring, ""},       {"RINGING", ModemResult::Ring, ""},
    {"NO CARRIER", ModemResult::NoCarrier, ""}, {"ERROR", ModemResult::Error, ""},
    {"NO DIALTONE", ModemResult::NoDialtone, ""}, {"NO DIAL TONE", ModemResult::NoDialtone, ""},
    {"BUSY", ModemResult::Busy, ""},       {"NO ANSWER", ModemResult::NoAnswer, ""},
    {"0", ModemResult::Ok, ""},            {"1", ModemResult::Connect, ""},
    {"2", ModemResult::Ring, ""},          {"3", ModemResult::NoCarrier, ""},
    {"4", ModemResult::Error, ""},         {"5", ModemResult::Connect, "1200"},
    {"6", ModemResult::NoDialtone, ""},    {"7", ModemResult::Busy, ""},
    {"8", ModemResult::NoAnswer, ""},
};

std::string upperTrimmed(std::string_view line) {
  std::string out;
  for (char c : line) out += char(std::toupper(static_cast<unsigned char>(c)));
  const size_t from = out.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  return out.substr(from, out.find_last_not_of(' ') + 1 - from);
}

ModemAnswer answerFor(ModemResult result, const std::string& speed) {
  for (const ResultWords& w : kResultWords) {
    if (w.result != result) continue;
    ModemAnswer a{result, w.screen, w.outcome, w.endsAttempt};
    // For CONNECT 2400 the screen text becomes "Connected at 2400." and the outcome "Connected
    // 2400".
    if (!speed.empty()) {
      a.screen = "Connected at " + speed + ".";
      a.outcome += " " + speed;
    }
    return a;
  }
  return {};
}

}  // namespace

ModemAnswer modemAnswer(std::string_view line) {
  const std::string text = upperTrimmed(line);
  for (const ResultCode& code : kResultCodes)
    if (text == code.text) return answerFor(code.result, code.speed);
  // Trailing blanks are already gone, so the text after the prefix is never empty; a bare CONNECT
  // matched the table above.
  if (text.rfind("CONNECT ", 0) == 0) return answerFor(ModemResult::Connect, text.substr(8));
  if (text.rfind("AT", 0) == 0) return answerFor(ModemResult::Echo, "");
  // Shows the line as received, not the upper-cased copy, and neither changes the outcome nor ends
  // the attempt.
  return {ModemResult::Other, "The modem answered: " + std::string(line), "", false};
}

// An unfinished line stays in partial for the next call: CR LF BU followed by SY CR LF gives one
// line, BUSY.
std::vector<std::string> ModemLines::take(std::string_view bytes) {
  std::vector<std::string> lines;
  for (char c : bytes) {
    if (c != '\r' && c != '\n') {
      if (partial.size() < 256) partial += c;  // a line noise burst cannot grow it without end
      continue;
    }
    if (!upperTrimmed(partial).empty()) lines.push_back(partial);
    partial.clear();
  }
  return lines;
}

}  // namespace corvalin
