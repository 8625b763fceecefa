// Phone numbers of any country, read with the phone-number library: a North American
// number as its ten digits, another country's as a North American modem dials it (the
// international access prefix 011, the country code, the number), letters on a keypad as
// their digits (1-800-FLOWERS is 1-800-356-9377), an extension apart.
#pragma once

#include <string>
#include <string_view>

namespace corvalin {

struct ParsedPhone {
  enum class Kind { None, NorthAmerican, Other };
  Kind kind = Kind::None;
  std::string digits;     // NorthAmerican: the ten digits; Other: "011", the country code, the number
  std::string extension;  // its digits, or empty
};

// A number as written ("+1 (212) 555-0199", "+49 211 5550123", "tel:+44-20-7946-0958",
// "212-555-0199 ext. 42"), read as North American unless it says otherwise. None when
// it is no possible number.
ParsedPhone parsePhone(std::string_view text);

// The E.164 form ("+492115550123") of a dial string that is a call abroad as
// parsePhone gives it ("011492115550123"); empty for any other dial string.
std::string e164OfDialString(std::string_view dial);

}  // namespace corvalin
