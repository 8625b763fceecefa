#include "exchange/csv.h"

#include <csv.h>

#include <optional>
#include <span>

#include "exchange/csvcolumns.h"
#include "platform/cp437.h"

namespace corvalin {
namespace {

// The field appended as it is, or quoted. Blanks at either end are quoted too:
// unquoted, readers trim them.
void appendQuoted(std::string& out, std::string_view text) {
  const bool plain = text.find_first_of(",\"\r\n") == std::string_view::npos &&
                     (text.empty() || (text.front() != ' ' && text.back() != ' '));
  if (plain) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (size_t at = 0; at < text.size();) {
    const size_t quote = std::min(text.find('"', at), text.size());
    out.append(text.substr(at, quote - at));
    if (quote < text.size()) out.append("\"\"");
    at = quote + 1;
  }
  out.push_back('"');
}

// A row holds at most this much (its fields' bytes and their count): far beyond any
// contact, short of exhausting memory.
constexpr size_t kMaxRow = size_t(4) << 20;
constexpr size_t kFieldCost = 32;

// Why a first row is no header: it names none of the fields, in the names it gives.
std::string noFieldNamed(std::span<const std::string_view> header) {
  std::string names;
  for (size_t k = 0; k < header.size() && names.size() < 60; ++k)
    names += (k == 0 ? "" : ", ") + std::string(trimBlanks(header[k]));
  if (names.size() > 60) names = names.substr(0, 57) + "...";
  return "neither vCard nor CSV with a header row of the field names (Name, First Name, Company, "
         "Phone, ...): its first row names none (" + names + ")";
}

// The parser's callbacks: the first row is the header, each later one a contact. A
// row's fields go one after another into one text kept from row to row, so that a row
// allocates nothing of its own.
struct Rows {
  DraftSink sink;
  CsvReading reading;
  std::vector<CsvColumn> columns;
  std::vector<bool> unusedSeen;  // by column: an unused one that held a value
  std::string text;               // the row's fields, one after another
  std::vector<size_t> ends;       // where each ends in `text`
  std::vector<std::string_view> fields;
  ContactDraft draft;
  bool first = true;
  bool dropped = false;  // the rest is an unclosed quoted field
  std::string problem;
};

void onField(void* data, size_t size, void* rows) {
  Rows& r = *static_cast<Rows*>(rows);
  if (r.text.size() + size + kFieldCost * (r.ends.size() + 1) > kMaxRow) {
    if (r.problem.empty()) r.problem = "a row longer than 4 MiB, which no contact is";
    return;
  }
  r.text.append(static_cast<const char*>(data), size);
  r.ends.push_back(r.text.size());
}

void onRowEnd(int, void* rows) {
  Rows& r = *static_cast<Rows*>(rows);
  if (r.dropped || !r.problem.empty()) return;
  r.fields.clear();
  for (size_t k = 0, start = 0; k < r.ends.size(); start = r.ends[k++])
    r.fields.push_back(std::string_view(r.text).substr(start, r.ends[k] - start));
  if (r.first) {
    r.first = false;
    r.columns = csvColumnsOf(r.fields);
    r.unusedSeen.assign(r.columns.size(), false);
    r.reading.hasHeader = namesAField(r.columns);
    if (!r.reading.hasHeader) r.problem = noFieldNamed(r.fields);
  } else {
    for (size_t k = 0; k < r.fields.size() && k < r.columns.size(); ++k)
      if (r.columns[k].kind == ColumnKind::Unused && !r.unusedSeen[k] && !trimBlanks(r.fields[k]).empty()) {
        r.unusedSeen[k] = true;
        r.reading.unusedColumns.push_back(r.columns[k].name);
      }
    csvDraftOf(r.fields, r.columns, r.draft);
    r.sink(r.draft);
    ++r.reading.rows;
  }
  r.text.clear();
  r.ends.clear();
}

// The separator of a header line: the one of comma, semicolon (as spreadsheets write in
// much of Europe) and tab that it holds most often outside quotes; a comma on a tie.
char separatorOf(std::string_view header) {
  size_t comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (char c : header) {
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == ',') ++comma;
    else if (c == ';') ++semicolon;
    else if (c == '\t') ++tab;
  }
  if (semicolon > comma && semicolon >= tab) return ';';
  if (tab > comma && tab > semicolon) return '\t';
  return ',';
}

}  // namespace

std::string csvHeader() {
  std::string out;
  for (size_t k = 0; k < kContactFields.size(); ++k)
    out.append(k == 0 ? "" : ",").append(kContactFields[k].csvName);
  return out + "\r\n";
}

void appendCsvRow(std::string& out, const ContactRecord& r) {
  // Each field is made in one buffer kept from row to row, then quoted into the row.
  thread_local std::string text;
  for (size_t k = 0; k < kContactFields.size(); ++k) {
    if (k != 0) out.push_back(',');
    text.clear();
    appendExchangeText(text, r, kContactFields[k]);
    appendQuoted(out, text);
  }
  out.append("\r\n");
}

std::string csvRowOf(const ContactRecord& r) {
  std::string out;
  appendCsvRow(out, r);
  return out;
}

struct CsvReader::State {
  explicit State(DraftSink sink) { rows.sink = std::move(sink); }
  ~State() {
    if (parsing) csv_free(&parser);
  }
  Rows rows;
  csv_parser parser{};
  bool parsing = false;  // the separator known and the parser set up
  std::string head;      // the text up to the end of the header line, until then

  bool parse(std::string_view piece) {
    csv_parse(&parser, piece.data(), piece.size(), onField, onRowEnd, &rows);
    if (rows.problem.empty() && parser.entry_pos > kMaxRow)
      rows.problem = "a field longer than 4 MiB, which no contact has";
    return rows.problem.empty();
  }
  // Once the header line is whole (or the text ends), its separator sets up the parser.
  bool start(bool atEnd) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.erase(0, 3);
    const size_t lineEnd = head.find_first_of("\r\n");
    if (lineEnd == std::string::npos && !atEnd) {
      if (head.size() <= kMaxRow) return true;
      rows.problem = "a first line longer than 4 MiB, which no header row is";
      return false;
    }
    if (csv_init(&parser, 0) != 0) {
      rows.problem = "no memory to read it";
      return false;
    }
    parsing = true;
    csv_set_delim(&parser, static_cast<unsigned char>(separatorOf(std::string_view(head).substr(0, lineEnd))));
    const std::string text = std::move(head);
    head.clear();
    return parse(text);
  }
};

CsvReader::CsvReader(DraftSink sink) : state_(std::make_unique<State>(std::move(sink))) {}
CsvReader::~CsvReader() = default;

bool CsvReader::feed(std::string_view piece) {
  State& s = *state_;
  if (!s.rows.problem.empty()) return false;
  if (s.parsing) return s.parse(piece);
  s.head.append(piece);
  return s.start(false);
}

CsvReading CsvReader::finish() {
  State& s = *state_;
  if (!s.parsing && s.rows.problem.empty()) s.start(true);
  if (s.parsing && s.rows.problem.empty()) {
    // One more line end closes the last row, unless it falls inside a quoted field that
    // the text never closed: that row is dropped, not read as a field holding the rest.
    csv_parse(&s.parser, "\n", 1, onField, onRowEnd, &s.rows);
    if (s.parser.quoted) {
      ++s.rows.reading.unclosed;
      s.rows.dropped = true;
    }
    csv_fini(&s.parser, onField, onRowEnd, &s.rows);
  }
  return s.rows.reading;
}

const std::string& CsvReader::problem() const { return state_->rows.problem; }

CsvReading readContactsCsv(std::string_view text, const DraftSink& sink) {
  CsvReader reader(sink);
  reader.feed(text);
  return reader.finish();
}

}  // namespace corvalin
