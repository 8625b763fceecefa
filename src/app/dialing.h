// The rules that turn the configuration and a contact into what the modem is sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/records.h"

namespace corvalin {

// The modem command of the last call (program-wide, as the call screen leaves it).
extern std::string dialString;

// "ATD", the dialing mode, then the custom string when it is not all blank, else the
// prefix with its blanks dropped and the number ("1" and the whole 14-character Phone
// for long distance, its last 11 characters for a local call). Empty for a contact
// whose LD is neither "Y" nor "N" and that has no custom string: nothing to dial.
std::string dialCommand(const ConfigRecord& config, const ContactRecord& record);

// The Modem setup command up to its first blank (empty when it begins with one).
std::string setupCommand(const ConfigRecord& config);

// The Dial wait in ticks: seconds (at most 999) times 18, rounded; 0 for text that is
// not a number or is negative.
int16_t dialWaitTicks(const ConfigRecord& config);

// 1 or 2 for COM1 / COM2, 0 for no modem (any other code).
int modemPort(const ConfigRecord& config);

// What the modem is told to dial, without "ATD", the dialing mode and the blanks: the
// digits (and commas, * and #) a phone or a softphone is given instead.
std::string dialDigits(const std::string& dialString);

// ---- The modem's answers ----------------------------------------------------------------

// The result codes of a Hayes-style modem, in words (V1) or as numbers (V0), and the
// echo of a command (E1).
enum class ModemResult { Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer, Echo, Other };

struct ModemAnswer {
  ModemResult result = ModemResult::Other;
  std::string screen;       // for row 25, in plain words
  std::string outcome;      // for the call log ("Busy"); empty: the outcome stays as it was
  bool endsAttempt = false;  // the call has failed: the dial wait ends at once
};

// One line the modem sent, without its line ends.
ModemAnswer modemAnswer(std::string_view line);

// Cuts what the modem sends into lines as it comes (a verbal answer arrives as
// CR LF text CR LF, a numeric one as digits CR, and a read may end inside either).
struct ModemLines {
  std::string partial;
  // The lines complete with these bytes; empty lines are dropped.
  std::vector<std::string> take(std::string_view bytes);
};

}  // namespace corvalin
