#include "exchange/phones.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>

#include "contacts/phonenumber.h"

namespace corvalin {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr std::string_view kAbroad = "011";  // the North American international access prefix

std::string digitsIn(std::string_view text) {
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9') d.push_back(c);
  return d;
}

bool possible(const PhoneNumberUtil& util, const PhoneNumber& number) {
  const auto reason = util.IsPossibleNumberWithReason(number);
  return reason == PhoneNumberUtil::IS_POSSIBLE || reason == PhoneNumberUtil::IS_POSSIBLE_LOCAL_ONLY;
}

}  // namespace

ParsedPhone parsePhone(std::string_view text) {
  ParsedPhone out;
  std::string written(text);
  // The library reads a tel: link whole, with its ";ext="; it wants it in small letters.
  if (written.size() >= 4 && (written.compare(0, 4, "TEL:") == 0 || written.compare(0, 4, "Tel:") == 0))
    written.replace(0, 4, "tel:");
  const PhoneNumberUtil& util = phoneUtil();
  PhoneNumber number;
  // The library reads letters on a keypad as their digits itself.
  if (util.Parse(written, "US", &number) != PhoneNumberUtil::NO_PARSING_ERROR || !possible(util, number))
    return out;
  std::string national;
  util.GetNationalSignificantNumber(number, &national);
  out.extension = digitsIn(number.extension());
  if (number.country_code() == 1) {
    out.kind = ParsedPhone::Kind::NorthAmerican;
    out.digits = national;
    // A local number without its area code has no ten digits: it is dialled as written.
    if (national.size() != 10) out.kind = ParsedPhone::Kind::Other;
    return out;
  }
  out.kind = ParsedPhone::Kind::Other;
  out.digits = std::string(kAbroad) + std::to_string(number.country_code()) + national;
  return out;
}

std::string e164OfDialString(std::string_view dial) {
  dial.remove_suffix(dial.size() - std::min(dial.size(), dial.find_last_not_of(' ') + 1));
  if (!dial.starts_with(kAbroad) || digitsIn(dial) != dial) return {};
  const PhoneNumberUtil& util = phoneUtil();
  PhoneNumber number;
  const std::string international = "+" + std::string(dial.substr(kAbroad.size()));
  if (util.Parse(international, "US", &number) != PhoneNumberUtil::NO_PARSING_ERROR || !possible(util, number))
    return {};
  std::string e164;
  util.Format(number, PhoneNumberUtil::E164, &e164);
  return e164;
}

}  // namespace corvalin
