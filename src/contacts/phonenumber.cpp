/*
 * Turns loose text or a contact's dialing fields into E.164 through one shared library instance,
 * with an empty string as the answer whenever no number results.
 */
#include "contacts/phonenumber.h"

#include <phonenumbers/logger.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

namespace corvalin {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

const PhoneNumberUtil& phoneUtil() {
  // Runs once, at the first call, so the logger is replaced before the first parse made through
  // here.
  static const PhoneNumberUtil* util = [] {
    PhoneNumberUtil* u = PhoneNumberUtil::GetInstance();
    u->SetLogger(new i18n::phonenumbers::NullLogger());
    return u;
  }();
  return *util;
}

std::string e164FromText(std::string_view text) {
  if (blank(text)) return "";
  const PhoneNumberUtil& util = phoneUtil();
  PhoneNumber number;
  // A seven-digit local number is "possible" only where its area code is known.
  if (util.Parse(std::string(text), "US", &number) != PhoneNumberUtil::NO_PARSING_ERROR ||
      util.IsPossibleNumberWithReason(number) != PhoneNumberUtil::IS_POSSIBLE)
    return "";
  std::string out;
  util.Format(number, PhoneNumberUtil::E164, &out);
  return out;
}

std::string e164Number(const ContactRecord& record) {
  const std::string custom = fieldText(record.customDial);
  // A custom string that is not blank decides alone: when it fails, the result is empty even if
  // Phone is good.
  if (!blank(custom)) {
    if (std::string whole = e164FromText(custom); !whole.empty()) return whole;
    // When "9,1,2125550199" fails whole, only "2125550199" is tried.
    const size_t pause = custom.find_last_of(',');
    if (pause != std::string::npos) return e164FromText(std::string_view(custom).substr(pause + 1));
    return "";
  }
  const std::string phone = fieldText(record.phone);
  std::string digits;
  for (char c : phone)
    if (c >= '0' && c <= '9') digits += c;
  // Punctuation is gone by now: "(212) 555-0199" passes, but "1-212-555-0199" has eleven digits
  // and gives nothing.
  if (digits.size() != 10) return "";
  return e164FromText(digits);
}

}  // namespace corvalin
