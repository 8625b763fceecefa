// The rules that turn the configuration and a contact into what the modem is sent.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace corvalin
