// A contact's number as E.164 (+15551234567), the form a softphone, a paired mobile phone
// or a tel: link takes, through the phone-number library.
#pragma once

#include <string>
#include <string_view>

#include "contacts/records.h"

namespace i18n::phonenumbers {
class PhoneNumberUtil;
}

namespace corvalin {

// The phone-number library, quiet: it logs to standard output by default, which is the
// screen, or the summary of a command.
const i18n::phonenumbers::PhoneNumberUtil& phoneUtil();

// A number as written ("(212) 555-0199", "+44 20 7946 0958", "011 44 ..."), read as
// North American unless it says otherwise; empty when it is no possible number.
std::string e164FromText(std::string_view text);

// The contact's number: the custom dialing string when it is not blank and reads as a
// number (whole, or after its last pause comma: "9,5551234567"), else the ten-digit Phone.
// Empty when neither gives one (a seven-digit custom string, a blank Phone).
std::string e164Number(const ContactRecord& record);

}  // namespace corvalin
