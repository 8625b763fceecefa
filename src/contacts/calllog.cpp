/*
 * Formats a call as three text lines and appends them to the log, with a tune once they are
 * stored.
 */
#include "contacts/calllog.h"

#include "contacts/appendfile.h"
#include "console/timing.h"

namespace corvalin {

CallLogEntry callLogEntry(const ContactRecord& record, const DateTime& when,
                          const std::string& outcome) {
  return {" " + longDateText(when) + "     " + clockText(when) + (outcome.empty() ? "" : "  " + outcome),
          " " + fieldText(record.name) + fieldText(record.company) +
              formatPhone(fieldText(record.phone)),
          std::string(80, '-')};
}

bool appendCallLogEntry(const ContactRecord& record, std::string& why, const std::string& outcome) {
  const CallLogEntry entry = callLogEntry(record, systemDateTime(), outcome);
  // Joined into one string so that a failed write takes back the whole entry; three appends could
  // leave one or two lines behind.
  const std::string text =
      entry.dateLine + "\r\n" + entry.nameLine + "\r\n" + entry.ruleLine + "\r\n";
  if (!appendWholeToFile(kCallLogFile, text, why)) return false;
  console::playTune(5);
  return true;
}

}  // namespace corvalin
