// CSV in and out (RFC 4180): a header row of the sixteen field names, then one row per
// contact, CR LF line ends, fields quoted where they must be.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/contact.h"
#include "contacts/records.h"

namespace corvalin {

inline constexpr std::array<std::string_view, 16> kCsvFieldNames = {
    "Name",           "Company",        "Address",        "City",
    "State",          "Zip",            "Phone",          "LD",
    "Custom Dialing String", "Remarks line 1", "Remarks line 2", "Remarks line 3",
    "Remarks line 4", "Remarks line 5", "Remarks line 6", "Remarks line 7"};

std::string csvHeader();
// Every field without its padding, as UTF-8; Phone and Zip in the forms the viewing
// screen shows ("(212) 555-0199", "62701-1234"), so a partly typed one comes back whole.
std::string csvRowOf(const ContactRecord& record);

struct CsvReading {
  bool hasHeader = false;  // the first row names at least one of the sixteen fields
  int32_t rows = 0;        // handed to the sink
  int32_t unclosed = 0;    // a last row whose quoted field the text ends inside, dropped
};

// Columns are found by their header names (any letter case, any order); others are
// ignored, missing ones read as blank.
CsvReading readContactsCsv(std::string_view text, const DraftSink& sink);

}  // namespace corvalin
