#include "exchange/csv.h"

#include <cstring>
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

// The rows of the text: the first is the header, each later one a contact. A row's
// fields go one after another into one text kept from row to row, so that a row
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
  std::string problem;

  // The field that ends `text`, from the end of the one before.
  void endField() {
    if (text.size() + kFieldCost * (ends.size() + 1) > kMaxRow && problem.empty())
      problem = "a row longer than 4 MiB, which no contact is";
    ends.push_back(text.size());
  }
  void endRow() {
    if (problem.empty()) take();
    text.clear();
    ends.clear();
  }
  void take() {
    fields.clear();
    for (size_t k = 0, start = 0; k < ends.size(); start = ends[k++])
      fields.push_back(std::string_view(text).substr(start, ends[k] - start));
    if (first) {
      first = false;
      columns = csvColumnsOf(fields);
      unusedSeen.assign(columns.size(), false);
      reading.hasHeader = namesAField(columns);
      if (!reading.hasHeader) problem = noFieldNamed(fields);
      return;
    }
    for (size_t k = 0; k < fields.size() && k < columns.size(); ++k)
      if (columns[k].kind == ColumnKind::Unused && !unusedSeen[k] && !trimBlanks(fields[k]).empty()) {
        unusedSeen[k] = true;
        reading.unusedColumns.push_back(columns[k].name);
      }
    csvDraftOf(fields, columns, draft);
    sink(draft);
    ++reading.rows;
  }
};

// Splits a text given piece by piece into fields and rows, as spreadsheets write them
// (RFC 4180) and as forgivingly as they read them: a row ends at a CR or an LF outside
// quotes (so CR LF, and an empty line, make no empty row); blanks and tabs around an
// unquoted field, and after a closing quote, are dropped; "" in a quoted field is one
// quote; a quote inside an unquoted field is kept as it is, and so is one that closes
// a field followed by more text (which then goes on as the same field).
class Splitter {
 public:
  explicit Splitter(char separator) : separator_(separator) {}

  // Into `rows`, until the text ends or a row holds a problem.
  void feed(std::string_view piece, Rows& rows) {
    const char* at = piece.data();
    const char* const end = at + piece.size();
    std::string& text = rows.text;
    while (at < end && rows.problem.empty()) {
      switch (state_) {
        case State::RowNotBegun: case State::FieldNotBegun: {
          const char c = *at++;
          if ((c == ' ' || c == '\t') && c != separator_) continue;
          if (c == '\r' || c == '\n') {
            if (state_ == State::FieldNotBegun) endRow(rows);
          } else if (c == separator_) {
            endField(rows);
          } else {
            state_ = State::FieldBegun;
            quoted_ = c == '"';
            if (!quoted_) text.push_back(c);
          }
          break;
        }
        case State::FieldBegun:
          if (quoted_) {
            // All of it the field's up to the next quote, which may close it.
            const char* quote = static_cast<const char*>(std::memchr(at, '"', size_t(end - at)));
            const char* stop = quote ? quote + 1 : end;
            text.append(at, stop);
            at = stop;
            if (quote) {
              state_ = State::MightHaveEnded;
              spaces_ = 0;
            }
          } else {
            const char* stop = at;
            while (stop < end && *stop != separator_ && *stop != '\r' && *stop != '\n') ++stop;
            text.append(at, stop);
            at = stop;
            if (at < end) {
              const char c = *at++;
              trimTrailingBlanks(text, rows.ends.empty() ? 0 : rows.ends.back());
              if (c == separator_) endField(rows);
              else endRow(rows);
            }
          }
          break;
        case State::MightHaveEnded: {
          // After a quote in a quoted field: the field's end, a quote given as two, or
          // more of the field.
          const char c = *at++;
          if (c == separator_ || c == '\r' || c == '\n') {
            text.resize(text.size() - spaces_ - 1);  // the closing quote and blanks after it
            if (c == separator_) endField(rows);
            else endRow(rows);
          } else if (c == ' ' || c == '\t') {
            text.push_back(c);
            ++spaces_;
          } else if (c == '"' && spaces_ > 0) {
            text.push_back(c);
            spaces_ = 0;
          } else if (c == '"') {
            state_ = State::FieldBegun;
          } else {
            text.push_back(c);
            state_ = State::FieldBegun;
          }
          break;
        }
      }
    }
    const size_t fieldStart = rows.ends.empty() ? 0 : rows.ends.back();
    if (rows.problem.empty() && state_ != State::RowNotBegun && text.size() - fieldStart > kMaxRow)
      rows.problem = "a field longer than 4 MiB, which no contact has";
  }

  // Inside a quoted field that the text has not closed yet.
  bool inQuotes() const { return state_ == State::FieldBegun && quoted_; }

 private:
  enum class State { RowNotBegun, FieldNotBegun, FieldBegun, MightHaveEnded };

  static void trimTrailingBlanks(std::string& text, size_t from) {
    size_t size = text.size();
    while (size > from && (text[size - 1] == ' ' || text[size - 1] == '\t')) --size;
    text.resize(size);
  }
  void endField(Rows& rows) {
    rows.endField();
    state_ = State::FieldNotBegun;
    quoted_ = false;
  }
  void endRow(Rows& rows) {
    endField(rows);
    rows.endRow();
    state_ = State::RowNotBegun;
  }

  char separator_;
  State state_ = State::RowNotBegun;
  bool quoted_ = false;
  size_t spaces_ = 0;  // blanks after the quote that may close the field
};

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
  Rows rows;
  std::optional<Splitter> splitter;  // once the separator is known
  std::string head;                  // the text up to the end of the header line, until then

  bool parse(std::string_view piece) {
    splitter->feed(piece, rows);
    return rows.problem.empty();
  }
  // Once the header line is whole (or the text ends), its separator sets up the splitter.
  bool start(bool atEnd) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.erase(0, 3);
    const size_t lineEnd = head.find_first_of("\r\n");
    if (lineEnd == std::string::npos && !atEnd) {
      if (head.size() <= kMaxRow) return true;
      rows.problem = "a first line longer than 4 MiB, which no header row is";
      return false;
    }
    splitter.emplace(separatorOf(std::string_view(head).substr(0, lineEnd)));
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
  if (s.splitter) return s.parse(piece);
  s.head.append(piece);
  return s.start(false);
}

CsvReading CsvReader::finish() {
  State& s = *state_;
  if (!s.splitter && s.rows.problem.empty()) s.start(true);
  if (s.splitter && s.rows.problem.empty()) {
    // The last row ends with the text, unless it ends inside a quoted field that the text
    // never closed: that row is dropped, not read as a field holding the rest.
    if (s.splitter->inQuotes()) ++s.rows.reading.unclosed;
    else s.parse("\n");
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
