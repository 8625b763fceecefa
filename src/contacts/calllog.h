// The call log corv.log: three lines for every call placed from the call screen.
#pragma once

#include <string>

#include "contacts/records.h"
#include "contacts/recordtext.h"

namespace corvalin {

// Three lines of corv.log, each written with CR LF after it.
struct CallLogEntry {
  std::string dateLine;  // blank, longDateText, five blanks, clockText[, two blanks, outcome]
  std::string nameLine;  // blank, Name, Company, formatPhone (69 characters)
  std::string ruleLine;  // 80 hyphens
};

// `outcome` says how a dialed call went ("Busy", "No answer", "Placed"); it follows the
// time on the date line, so every entry keeps its three lines. Empty for a call that was
// not dialed from here: the date line is then exactly as it always was.
CallLogEntry callLogEntry(const ContactRecord& record, const DateTime& when,
                          const std::string& outcome = "");
// Appends one entry stamped now to corv.log (created 0600 when missing), whole or not at
// all, then tune 5; false, without the tune, with `why` in plain words when it could not.
bool appendCallLogEntry(const ContactRecord& record, std::string& why,
                        const std::string& outcome = "");

}  // namespace corvalin
