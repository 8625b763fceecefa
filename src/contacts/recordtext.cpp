/*
 * Builds display texts from the blank-padded fields of a record and from a clock reading. The
 * phone layout exists twice, in formatPhone and in copyListLine, and a change to one must be made
 * in the other. The date and clock calls without an argument pass the system time to those that
 * take one.
 */
#include "contacts/recordtext.h"

#include <cstdio>
#include <cstring>

namespace corvalin {

namespace {

std::string twoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

}  // namespace

std::string formatPhone(std::string_view phone) {
  std::string p(phone.substr(0, 14));
  // Padding a short phone with blanks keeps the substr calls below within range.
  p.resize(14, ' ');
  return "(" + p.substr(0, 3) + ") " + p.substr(3, 3) + "-" + p.substr(6, 4);
}

std::string listLine(const ContactRecord& record) {
  std::string line(kListLineWidth, ' ');
  copyListLine(record, line.data());
  return line;
}

// The columns add up: one blank, name at 1 to 27, company at 28 to 54, phone at 55 to 68, a blank
// at 69. No terminating NUL is written.
void copyListLine(const ContactRecord& record, char* out) {
  const char* phone = record.phone;
  out[0] = ' ';
  std::memcpy(out + 1, record.name, sizeof record.name);
  std::memcpy(out + 28, record.company, sizeof record.company);
  char* p = out + 55;  // formatPhone: "(" 1-3 ")" " " 4-6 "-" 7-10
  p[0] = '(';
  std::memcpy(p + 1, phone, 3);
  p[4] = ')';
  p[5] = ' ';
  std::memcpy(p + 6, phone + 3, 3);
  p[9] = '-';
  std::memcpy(p + 10, phone + 6, 4);
  out[69] = ' ';
}

const char* const monthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

DateTime systemDateTime() { return vpc::dateTime(); }

std::string longDateText(const DateTime& when) {
  // A month outside 1 to 12 shows as Jan rather than indexing past monthNames.
  int month = when.month >= 1 && when.month <= 12 ? when.month : 1;
  char year[8];
  std::snprintf(year, sizeof year, "%04d", when.year % 10000);
  return std::string(monthNames[month]) + " " + twoDigits(when.day) + ", " + year;
}

std::string longDateText() { return longDateText(systemDateTime()); }

// The result is 7 or 8 characters long: 13:45 gives " 1:45pm", 22:45 gives " 10:45pm".
std::string clockText(const DateTime& when) {
  const std::string minutes = twoDigits(when.minute);
  if (when.hour == 0) return " 12:" + minutes + "am";
  if (when.hour < 12) return twoDigits(when.hour) + ":" + minutes + "am";
  if (when.hour == 12) return "12:" + minutes + "pm";
  return " " + std::to_string(when.hour - 12) + ":" + minutes + "pm";
}

std::string clockText() { return clockText(systemDateTime()); }

std::string cityStateZipLine(const ContactRecord& record, bool stateZipWhenNoCity) {
  const std::string city = fieldText(record.city);
  // Counts the positions not starting two blanks; the last position always counts, so
  // a City filled to its width loses its final letter.
  int count = 0;
  for (size_t k = 0; k < city.size(); ++k) {
    // The end test comes first, so city[k + 1] stays inside the field. "Reno" counts its four
    // letters and the last position, 5, and the line keeps 5 - 1 = 4. A blank City counts 1 and
    // keeps nothing.
    if (k + 1 == city.size() || city[k] != ' ' || city[k + 1] != ' ') ++count;
  }
  std::string line = city.substr(0, size_t(count > 0 ? count - 1 : 0));
  if (line.empty() && !stateZipWhenNoCity) return line;
  line += ", " + fieldText(record.state);
  const std::string zip = fieldText(record.zip);
  line += "  " + zip.substr(0, 5);
  // Index 5 is the first extension digit: "894011234 " gives "89401-1234".
  if (zip[5] != ' ') line += "-" + zip.substr(5, 4);
  return line;
}

MemoHeader memoHeaderFor(const ContactRecord& record) {
  return {fieldText(record.name), fieldText(record.company), fieldText(record.address),
          cityStateZipLine(record, false)};
}

}  // namespace corvalin
