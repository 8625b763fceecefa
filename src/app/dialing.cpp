/*
 * Derives the modem command, the setup command, the wait and the port from the settings and the
 * contact, without any input or output of its own.
 */
#include "app/dialing.h"

#include <algorithm>
#include <cmath>

#include "console/numbers.h"

namespace corvalin {

std::string dialString;

namespace {

// True for an empty string as well.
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

std::string dialCommand(const ConfigRecord& config, const ContactRecord& record) {
  const std::string head = "ATD" + fieldText(config.dialingMode);
  const std::string custom = fieldText(record.customDial);
  // A custom string overrides LD and both prefixes, and its blanks are kept.
  if (!allBlank(custom)) return head + custom;
  const std::string phone = fieldText(record.phone);
  if (record.ld[0] == 'Y')
    return head + withoutBlanks(fieldText(config.longDistancePrefix)) + "1" + phone;
  // With a 14-character phone the text starts at index 3, dropping the first three characters.
  if (record.ld[0] == 'N')
    return head + withoutBlanks(fieldText(config.localPrefix)) + phone.substr(phone.size() - 11);
  return "";
}

std::string setupCommand(const ConfigRecord& config) {
  const std::string setup = fieldText(config.modemSetup);
  // Without a blank, find returns npos and the whole text is kept.
  return setup.substr(0, setup.find(' '));
}

int16_t dialWaitTicks(const ConfigRecord& config) {
  // Three characters of text, so at most 999 seconds, whatever the file holds.
  const double seconds = std::min(console::leadingNumber(fieldText(config.dialWait)), 999.0);
  // Written as a negation so that NaN gives 0 too. The largest result, 999 * 18 = 17982, fits
  // int16_t.
  if (!(seconds > 0)) return 0;
  return int16_t(std::lround(seconds * 18));
}

int modemPort(const ConfigRecord& config) {
  if (config.modemPort[0] == '1') return 1;
  if (config.modemPort[0] == '2') return 2;
  return 0;
}

}  // namespace corvalin
