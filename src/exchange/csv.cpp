#include "exchange/csv.h"

#include <csv.h>

#include <optional>

#include "platform/cp437.h"

namespace corvalin {
namespace {

std::string quoted(std::string_view text) {
  // Blanks at either end are quoted too: unquoted, readers trim them.
  const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The field number of each header column, or none for a column of another name.
std::vector<std::optional<size_t>> columnsOf(const std::vector<std::string>& header) {
  std::vector<std::optional<size_t>> columns;
  for (const std::string& name : header) {
    std::optional<size_t> field;
    for (size_t k = 0; k < kContactFields.size(); ++k)
      if (asciiLower(trimBlanks(name)) == asciiLower(kContactFields[k].csvName)) field = k;
    columns.push_back(field);
  }
  return columns;
}

ContactDraft draftOf(const std::vector<std::string>& row,
                     const std::vector<std::optional<size_t>>& columns) {
  ContactDraft d;
  for (size_t c = 0; c < row.size() && c < columns.size(); ++c)
    if (columns[c]) d.fields[*columns[c]] = row[c];
  // Every remark column keeps its line, blank or not; a blank Phone is no number.
  for (const ContactField& field : kContactFields) {
    std::string& text = d[field.id];
    if (field.role == ExchangeRole::Line) d.remarks.push_back(std::move(text));
    if (field.role == ExchangeRole::Phone && !trimBlanks(text).empty())
      d.phones.push_back({std::move(text), ""});
    if (field.role == ExchangeRole::Line || field.role == ExchangeRole::Phone) text.clear();
  }
  return d;
}

// The parser's callbacks: the first row is the header, each later one a contact.
struct Rows {
  const DraftSink& sink;
  CsvReading& reading;
  std::vector<std::optional<size_t>> columns;
  std::vector<std::string> current;
  bool first = true;
  bool dropped = false;  // the rest is an unclosed quoted field
};

void onField(void* data, size_t size, void* rows) {
  static_cast<Rows*>(rows)->current.emplace_back(static_cast<const char*>(data), size);
}

void onRowEnd(int, void* rows) {
  Rows& r = *static_cast<Rows*>(rows);
  if (r.dropped) return;
  if (r.first) {
    r.first = false;
    r.columns = columnsOf(r.current);
    for (const auto& c : r.columns) r.reading.hasHeader = r.reading.hasHeader || c.has_value();
  } else if (r.reading.hasHeader) {
    r.sink(draftOf(r.current, r.columns));
    ++r.reading.rows;
  }
  r.current.clear();
}

}  // namespace

std::string csvHeader() {
  std::string out;
  for (size_t k = 0; k < kContactFields.size(); ++k)
    out.append(k == 0 ? "" : ",").append(kContactFields[k].csvName);
  return out + "\r\n";
}

std::string csvRowOf(const ContactRecord& r) {
  std::string out;
  for (size_t k = 0; k < kContactFields.size(); ++k)
    out.append(k == 0 ? "" : ",").append(quoted(exchangeText(r, kContactFields[k])));
  return out + "\r\n";
}

CsvReading readContactsCsv(std::string_view text, const DraftSink& sink) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CsvReading reading;
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) return reading;
  Rows rows{sink, reading, {}, {}, true, false};
  csv_parse(&parser, text.data(), text.size(), onField, onRowEnd, &rows);
  // One more line end closes the last row, unless it falls inside a quoted field that
  // the text never closed: that row is dropped, not read as a field holding the rest.
  csv_parse(&parser, "\n", 1, onField, onRowEnd, &rows);
  if (parser.quoted) {
    ++reading.unclosed;
    rows.dropped = true;
  }
  csv_fini(&parser, onField, onRowEnd, &rows);
  csv_free(&parser);
  return reading;
}

}  // namespace corvalin
