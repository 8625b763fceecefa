#include "app/calllog.h"

#include "app/recordfile.h"
#include "console/timing.h"

namespace corvalin {

CallLogEntry callLogEntry(const ContactRecord& record, const DateTime& when) {
  return {" " + longDateText(when) + "     " + clockText(when),
          " " + fieldText(record.name) + fieldText(record.company) +
              formatPhone(fieldText(record.phone)),
          std::string(80, '-')};
}

void appendCallLogEntry(const ContactRecord& record) {
  const CallLogEntry entry = callLogEntry(record, systemDateTime());
  appendToFile(kCallLogFile,
               entry.dateLine + "\r\n" + entry.nameLine + "\r\n" + entry.ruleLine + "\r\n");
  console::playTune(5);
}

}  // namespace corvalin
