// CSV in and out (RFC 4180): a header row of the fields' CSV names (kContactFields), then
// one row per contact, CR LF line ends, fields quoted where they must be.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/records.h"
#include "exchange/contact.h"

namespace corvalin {

std::string csvHeader();
// Every field in its exchangeText, so a partly typed Phone comes back whole.
std::string csvRowOf(const ContactRecord& record);

struct CsvReading {
  bool hasHeader = false;  // the first row names at least one of the fields
  int32_t rows = 0;        // handed to the sink
  int32_t unclosed = 0;    // a last row whose quoted field the text ends inside, dropped
};

// Columns are found by their header names (any letter case, any order); others are
// ignored, missing ones read as blank.
CsvReading readContactsCsv(std::string_view text, const DraftSink& sink);

}  // namespace corvalin
