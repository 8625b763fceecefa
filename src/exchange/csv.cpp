#include "exchange/csv.h"

#include <csv.h>

#include <optional>

#include "contacts/recordtext.h"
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
    for (size_t k = 0; k < kCsvFieldNames.size(); ++k)
      if (asciiLower(trimBlanks(name)) == asciiLower(kCsvFieldNames[k])) field = k;
    columns.push_back(field);
  }
  return columns;
}

ContactDraft draftOf(const std::vector<std::string>& row,
                     const std::vector<std::optional<size_t>>& columns) {
  std::array<std::string, kCsvFieldNames.size()> f;
  for (size_t c = 0; c < row.size() && c < columns.size(); ++c)
    if (columns[c]) f[*columns[c]] = row[c];
  ContactDraft d{f[0], f[1], f[2], f[3], f[4], f[5], {}, f[7], f[8], {}};
  if (!trimBlanks(f[6]).empty()) d.phones.push_back({f[6], ""});
  d.remarks.assign(f.begin() + 9, f.end());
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
  for (std::string_view name : kCsvFieldNames) out.append(out.empty() ? "" : ",").append(name);
  return out + "\r\n";
}

std::string csvRowOf(const ContactRecord& r) {
  const bool hasPhone = !trimPadding(fieldText(r.phone)).empty();
  std::string out = quoted(fieldUtf8(fieldText(r.name)));
  for (const std::string& field :
       {fieldUtf8(fieldText(r.company)), fieldUtf8(fieldText(r.address)),
        fieldUtf8(fieldText(r.city)), fieldUtf8(fieldText(r.state)), shownZip(r),
        hasPhone ? fieldUtf8(formatPhone(fieldText(r.phone))) : std::string(),
        fieldUtf8(fieldText(r.ld)), fieldUtf8(fieldText(r.customDial))})
    out += "," + quoted(field);
  for (const auto& line : r.remarks) out += "," + quoted(fieldUtf8(std::string_view(line, sizeof line)));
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
