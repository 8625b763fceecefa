// CSV in and out (RFC 4180): a header row of the fields' CSV names (kContactFields), then
// one row per contact, CR LF line ends, fields quoted where they must be.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/records.h"
#include "exchange/contact.h"

namespace corvalin {

std::string csvHeader();
// Every field in its exchangeText, so a partly typed Phone comes back whole.
std::string csvRowOf(const ContactRecord& record);
// The same, appended to `out`.
void appendCsvRow(std::string& out, const ContactRecord& record);

struct CsvReading {
  bool hasHeader = false;  // the first row names at least one of the fields
  int32_t rows = 0;        // handed to the sink
  int32_t unclosed = 0;    // a last row whose quoted field the text ends inside, dropped
  std::vector<std::string> unusedColumns;  // named by no field, yet holding a value
};

// Reads a text given piece by piece, as it arrives, handing each row to the sink as it
// ends. Columns are found by their header names (any letter case, any order), this
// program's and those of the usual address books and sheets (exchange/csvcolumns.h);
// others are listed when they hold a value, missing ones read as blank. The separator is the header line's: a comma,
// a semicolon or a tab. A byte-order mark is skipped.
class CsvReader {
 public:
  explicit CsvReader(DraftSink sink);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;
  // The next piece. False once the text can be no such CSV (problem() says why: a first
  // row that names no field, a row longer than 4 MiB): nothing after that is read.
  bool feed(std::string_view piece);
  CsvReading finish();
  const std::string& problem() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A whole text at once.
CsvReading readContactsCsv(std::string_view text, const DraftSink& sink);

}  // namespace corvalin
