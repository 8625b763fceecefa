/*
 * Formats a contact and the current time as a three-line entry, appends it to the log file and
 * turns a failure into a message on the bottom row.
 */
#include "app/calllog.h"

#include "app/recordfile.h"
#include "app/state.h"
#include "console/timing.h"

namespace corvalin {

CallLogEntry callLogEntry(const ContactRecord& record, const DateTime& when) {
  return {" " + longDateText(when) + "     " + clockText(when),
          " " + fieldText(record.name) + fieldText(record.company) +
              formatPhone(fieldText(record.phone)),
          std::string(80, '-')};
}

bool appendCallLogEntry(const ContactRecord& record, std::string& why) {
  const CallLogEntry entry = callLogEntry(record, systemDateTime());
  // All three lines go in one call; with separate calls, a later failure could leave an entry
  // without its rule line.
  if (!appendWhole(kCallLogFile,
                   entry.dateLine + "\r\n" + entry.nameLine + "\r\n" + entry.ruleLine + "\r\n",
                   why))
    return false;
  console::playTune(5);
  return true;
}

void logCall(const ContactRecord& record) {
  std::string why;
  if (!appendCallLogEntry(record, why)) showBottomMessage("The call was not logged: " + why + ".");
}

}  // namespace corvalin
