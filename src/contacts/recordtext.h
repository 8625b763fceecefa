// The text forms several screens derive from a record: the list line, the phone, the
// city line, the memo header, and the date and time texts stamped beside them.
#pragma once

#include <string>
#include <string_view>

#include "contacts/records.h"
#include "platform/vpc.h"

namespace corvalin {

// The four texts handed to the memo editor.
struct MemoHeader {
  std::string name;     // 27 characters
  std::string company;  // 27 characters
  std::string address;  // 27 characters
  std::string cityStateZip;
};

// "(" 1-3 ")" " " 4-6 "-" 7-10 of the stored 14-character Phone: always 14 characters.
std::string formatPhone(std::string_view phone);
// Blank, Name, Company, formatPhone, padded to exactly 70 characters.
inline constexpr size_t kListLineWidth = 70;
std::string listLine(const ContactRecord& record);
// The same line written into `out[0..69]` by plain copies: for lists of thousands.
void copyListLine(const ContactRecord& record, char* out);

// A moment of the machine's clock, local time.
using DateTime = vpc::DateTime;
// The machine's date and time now.
DateTime systemDateTime();

extern const char* const monthNames[13];  // entries 1-12 used

std::string longDateText(const DateTime& when);  // "Mar 07, 1991"
std::string longDateText();                      // from the system date
std::string clockText(const DateTime& when);     // "09:05am", " 1:45pm"
std::string clockText();                         // from the system time

// City (less its trailing blanks, a full 27-letter City cut to 26), ", " State, two
// blanks and the zip. With `stateZipWhenNoCity` false the state and zip follow only a
// non-empty city part (the call screen's form); true always appends them.
std::string cityStateZipLine(const ContactRecord& record, bool stateZipWhenNoCity = true);

MemoHeader memoHeaderFor(const ContactRecord& record);  // the call screen's form

}  // namespace corvalin
