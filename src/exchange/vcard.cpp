#include "exchange/vcard.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "exchange/phones.h"
#include "platform/cp437.h"

namespace corvalin {
namespace {

constexpr size_t kFoldOctets = 75;
constexpr std::string_view kProductId = "-//Corvalin//NONSGML Corvalin//EN";
// The longest line kept: far beyond any text a record holds, short of exhausting memory.
constexpr size_t kMaxLine = size_t(4) << 20;
// Cards inside cards (an AGENT's) deeper than this are no address book's.
constexpr int kMaxDepth = 16;
// An address has seven components; the last, the country, no field holds.
constexpr size_t kAddressComponents = 7;

// The first field a property carries, or none.
const ContactField* fieldOf(std::string_view property) {
  for (const ContactField& field : kContactFields)
    if (field.vcardProperty == property) return &field;
  return nullptr;
}

// ---- Reading ----------------------------------------------------------------------------

struct Property {
  std::string name;                                         // capitals, group dropped
  std::vector<std::pair<std::string, std::string>> params;  // capital names
  std::string value;                                        // as written
};

// `text` is `upper` in any case; no new string made for it, as this runs for every line.
bool equalsNoCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k] >= 'a' && text[k] <= 'z' ? char(text[k] - 'a' + 'A') : text[k];
    if (c != upper[k]) return false;
  }
  return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// `text` into `out` in capitals, in the room `out` already has.
void assignUpper(std::string& out, std::string_view text) {
  out.assign(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

// Splits at `separator` where it is outside double quotes.
std::vector<std::string_view> splitOutsideQuotes(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '"') quoted = !quoted;
    else if (text[k] == separator && !quoted) {
      parts.push_back(text.substr(start, k - start));
      start = k + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// "TEL;TYPE=CELL:..." into its parts, in the room `p` has from the line before; 2.1's
// bare parameters ("WORK", "QUOTED-PRINTABLE") are given the name they stand for. False
// when the line has no colon.
bool parseProperty(std::string_view line, Property& p) {
  bool quoted = false;
  size_t colon = std::string_view::npos;
  for (size_t k = 0; k < line.size() && colon == std::string_view::npos; ++k) {
    if (line[k] == '"') quoted = !quoted;
    else if (line[k] == ':' && !quoted) colon = k;
  }
  if (colon == std::string_view::npos) return false;
  p.value.assign(line.substr(colon + 1));
  p.params.clear();
  // The head's parts at semicolons outside quotes: the name, then the parameters.
  const std::string_view head = line.substr(0, colon);
  size_t start = 0;
  quoted = false;
  for (size_t k = 0; k <= head.size(); ++k) {
    if (k < head.size() && head[k] == '"') quoted = !quoted;
    if (k < head.size() && (head[k] != ';' || quoted)) continue;
    const bool first = start == 0;
    const std::string_view part = head.substr(start, k - start);
    start = k + 1;
    if (first) {  // the name, its group dropped
      assignUpper(p.name, trimBlanks(part.substr(part.rfind('.') + 1)));
      continue;
    }
    const size_t eq = part.find('=');
    if (eq != std::string_view::npos) {
      p.params.emplace_back(asciiUpper(trimBlanks(part.substr(0, eq))),
                            unquote(trimBlanks(part.substr(eq + 1))));
      continue;
    }
    const std::string bare = asciiUpper(trimBlanks(part));
    const bool encoding = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" ||
                          bare == "7BIT";
    p.params.emplace_back(encoding ? "ENCODING" : "TYPE", bare);
  }
  return true;
}

std::string param(const Property& p, std::string_view name) {
  for (const auto& [n, v] : p.params)
    if (n == name) return asciiUpper(v);
  return {};
}

// Every value of the TYPE parameters, in capitals: TYPE=WORK,VOICE;TYPE=PREF.
std::vector<std::string> types(const Property& p) {
  std::vector<std::string> out;
  for (const auto& [n, v] : p.params)
    if (n == "TYPE")
      for (std::string_view t : splitOutsideQuotes(v, ',')) out.push_back(asciiUpper(trimBlanks(t)));
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string decodeQuotedPrintable(std::string_view v) {
  std::string out;
  for (size_t k = 0; k < v.size(); ++k) {
    const int hi = v[k] == '=' && k + 2 < v.size() ? hexDigit(v[k + 1]) : -1;
    const int lo = hi >= 0 ? hexDigit(v[k + 2]) : -1;
    if (lo >= 0) {
      out.push_back(char(hi * 16 + lo));
      k += 2;
    } else {
      out.push_back(v[k]);
    }
  }
  return out;
}

// \n \N \, \; \\ as the characters they stand for; other backslashes stay as written.
// Into `out`, in the room it has.
void unescapeInto(std::string& out, std::string_view v) {
  out.clear();
  const size_t first = v.find('\\');
  out.append(v.substr(0, first));
  if (first == std::string_view::npos) return;
  for (size_t k = first; k < v.size(); ++k) {
    if (v[k] != '\\' || k + 1 == v.size()) {
      out.push_back(v[k]);
      continue;
    }
    const char next = v[++k];
    if (next == 'n' || next == 'N') out.push_back('\n');
    else if (next == ',' || next == ';' || next == '\\') out.push_back(next);
    else out += {'\\', next};
  }
}

std::string unescape(std::string_view v) {
  std::string out;
  unescapeInto(out, v);
  return out;
}

// The components of a structured value (N, ADR, ORG), split at unescaped semicolons.
std::vector<std::string> components(std::string_view v) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k] == '\\') ++k;
    else if (v[k] == ';') {
      out.push_back(unescape(v.substr(start, k - start)));
      start = k + 1;
    }
  }
  out.push_back(unescape(v.substr(std::min(start, v.size()))));
  return out;
}

// The value made UTF-8 text in place; false for binary data (a photo, a sound).
bool decodeValue(Property& p) {
  if (p.params.empty()) return true;  // most lines: text as written
  const std::string encoding = param(p, "ENCODING");
  if (encoding == "B" || encoding == "BASE64") return false;
  if (encoding == "QUOTED-PRINTABLE") p.value = decodeQuotedPrintable(p.value);
  const std::string charset = param(p, "CHARSET");
  if (charset == "ISO-8859-1" || charset == "ISO-8859-15" || charset == "LATIN1" ||
      charset == "WINDOWS-1252" || charset == "CP1252")
    p.value = windows1252ToUtf8(p.value);
  return true;
}

std::string joinNonEmpty(const std::vector<std::string>& parts, size_t from, size_t to,
                         std::string_view separator) {
  std::string out;
  for (size_t k = from; k < to && k < parts.size(); ++k) {
    const std::string_view part = trimBlanks(parts[k]);
    if (part.empty()) continue;
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// A phone's label from its types: the first that says where it rings.
std::string phoneLabel(const std::vector<std::string>& t) {
  static constexpr std::string_view kPlaces[] = {"HOME", "WORK", "CELL", "FAX", "PAGER",
                                                 "CAR", "MSG", "VIDEO", "TEXT", "MAIN"};
  for (const std::string& type : t)
    for (std::string_view place : kPlaces)
      if (type == place) return std::string(1, place[0]) + asciiLower(place.substr(1));
  return {};
}

const RemarkLabel* labelFor(std::string_view name) {
  for (const RemarkLabel& label : kRemarkLabels)
    if (label.label == name) return &label;
  return nullptr;
}

// One card being read.
struct Card {
  ContactDraft draft;
  std::string fullName;
  std::vector<std::string> n;
  std::bitset<kContactFieldCount> componentsTaken;  // by the property's first field: only a
                                                    // card's first ADR is its address
  bool version21 = false;
  bool ours = false;          // written by this program, which marks the contact's number
  bool anyPreferred = false;  // a number marked preferred

  // `p`'s value is decoded in place.
  void take(Property& p) {
    if (p.name == "VERSION") version21 = trimBlanks(p.value) == "2.1";
    if (!decodeValue(p)) {
      draft.unkept.push_back(p.name);  // a photo, a sound, a key
      return;
    }
    const std::string_view value = p.value;
    if (p.name == "FN") {
      unescapeInto(fullName, value);
      return;
    }
    if (p.name == "UID") {
      unescapeInto(draft.uid, value);
      const std::string_view kept = trimBlanks(draft.uid);
      const size_t from = size_t(kept.data() - draft.uid.data());
      draft.uid.erase(from + kept.size()).erase(0, from);
      return;
    }
    if (p.name == "PRODID") {
      ours = value == kProductId;
      return;
    }
    const ContactField* field = fieldOf(p.name);
    if (field == nullptr) {
      takeOther(p, unescape(value));
      return;
    }
    switch (field->role) {
      case ExchangeRole::Name: n = components(value); break;
      case ExchangeRole::Text: unescapeInto(draft[field->id], value); break;
      case ExchangeRole::Structured:
        draft[field->id] = joinNonEmpty(components(value), 0, SIZE_MAX, ", ");
        break;
      case ExchangeRole::Component: takeComponents(*field, components(value), p); break;
      case ExchangeRole::Phone: takePhone(p, unescape(value)); break;
      case ExchangeRole::Line: takeNote(unescape(value)); break;
    }
  }

  // A property no field holds: a labelled remark line where it has a label, else a
  // count of what was not kept. What only describes the card itself is neither.
  void takeOther(const Property& p, const std::string& value) {
    static constexpr std::string_view kAboutTheCard[] = {
        "VERSION", "PRODID", "REV", "KIND", "SORT-STRING", "CLASS", "SOURCE", "NAME", "PROFILE",
        "MAILER", "LABEL"};
    if (trimBlanks(value).empty()) return;
    if (const RemarkLabel* label = remarkLabelOf(p.name, types(p))) {
      draft.labelled.push_back({label, std::string(trimBlanks(value))});
      return;
    }
    for (std::string_view about : kAboutTheCard)
      if (p.name == about) return;
    draft.unkept.push_back(p.name);
  }

  // A field of one component takes it as written; one of several (the street after the
  // PO box and extended address) takes those that are not blank, joined. The country
  // is a labelled line; so is a second address, whole.
  void takeComponents(const ContactField& first, const std::vector<std::string>& parts,
                      const Property& p) {
    if (componentsTaken.test(size_t(first.id))) {
      const std::string whole = joinNonEmpty(parts, 0, SIZE_MAX, ", ");
      if (!whole.empty()) draft.labelled.push_back({remarkLabelOf("ADR", types(p)), whole});
      return;
    }
    componentsTaken.set(size_t(first.id));
    if (parts.size() > kAddressComponents - 1 && !trimBlanks(parts[kAddressComponents - 1]).empty())
      draft.labelled.push_back({labelFor("Country"), std::string(trimBlanks(parts[kAddressComponents - 1]))});
    for (const ContactField& field : kContactFields) {
      if (field.vcardProperty != first.vcardProperty) continue;
      if (field.lastComponent - field.firstComponent > 1)
        draft[field.id] = joinNonEmpty(parts, field.firstComponent, field.lastComponent, ", ");
      else if (field.firstComponent < parts.size())
        draft[field.id] = parts[field.firstComponent];
    }
  }

  // The preferred number (2.1 and 3.0 TYPE=PREF, 4.0 PREF=1) comes first, to become the
  // contact's Phone.
  void takePhone(const Property& p, std::string number) {
    const std::vector<std::string> t = types(p);
    const bool preferred = param(p, "PREF") == "1" ||
                           std::find(t.begin(), t.end(), "PREF") != t.end();
    anyPreferred = anyPreferred || preferred;
    DraftPhone phone{std::string(trimBlanks(number)), phoneLabel(t)};
    auto at = preferred ? draft.phones.begin() : draft.phones.end();
    draft.phones.insert(at, std::move(phone));
  }

  void takeNote(const std::string& note) {
    size_t start = 0;
    while (start <= note.size()) {
      const size_t end = std::min(note.find('\n', start), note.size());
      std::string_view line = std::string_view(note).substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!trimBlanks(line).empty()) draft.remarks.emplace_back(trimPadding(line));
      start = end + 1;
    }
  }

  // "Last, First": N's family name, then its given and additional names; FN when N
  // gives no family name.
  void finish() {
    draft.firstPhoneIsOwn = anyPreferred || !ours;
    const std::string family(n.empty() ? "" : trimBlanks(n[0]));
    // The prefix and suffix ("Dr.", "Jr.") are labelled lines.
    for (const auto& [at, label] : {std::pair<size_t, const char*>{3, "Prefix"}, {4, "Suffix"}})
      if (at < n.size() && !trimBlanks(n[at]).empty())
        draft.labelled.push_back({labelFor(label), std::string(trimBlanks(n[at]))});
    const std::string given = joinNonEmpty(n, 1, 3, " ");
    std::string& name = draft[FieldId::Name];
    if (!family.empty()) name = given.empty() ? family : family + ", " + given;
    else name = !trimBlanks(fullName).empty() ? fullName : given;
  }

  // Ready for the next card, each text keeping its room.
  void clear() {
    draft.clear();
    fullName.clear();
    n.clear();
    componentsTaken.reset();
    version21 = ours = anyPreferred = false;
  }
};

// Puts the physical lines together into logical ones: a line beginning with a blank or
// tab continues the one before (2.1 keeps that blank, later versions drop it), and so
// does any line after a QUOTED-PRINTABLE line that ends in a soft break "=" (whole),
// but for an END:VCARD, which a careless writer's last soft break must not swallow. A
// logical line keeps at most kMaxLine bytes; the rest of a longer one is dropped.
class Unfolder {
 public:
  template <typename Emit>
  void line(std::string_view physical, bool version21, Emit&& emit) {
    const bool continues = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    const bool softBreak = !pending_.empty() && pending_.back() == '=' && quotedPrintable() &&
                           !startsWithNoCase(trimBlanks(physical), "END:VCARD");
    if (started_ && (continues || softBreak)) {
      // A soft break's next line is all text; a fold's first blank is not, after 2.1.
      if (softBreak) pending_.pop_back();
      append(continues && !softBreak && !version21 ? physical.substr(1) : physical);
      return;
    }
    flush(emit);
    append(physical);
    started_ = true;
  }
  template <typename Emit>
  void flush(Emit&& emit) {
    if (started_) emit(std::string_view(pending_));
    pending_.clear();
    started_ = false;
  }

 private:
  void append(std::string_view text) {
    pending_.append(text.substr(0, kMaxLine - std::min(kMaxLine, pending_.size())));
  }
  bool quotedPrintable() const {
    return asciiUpper(std::string_view(pending_).substr(0, pending_.find(':')))
               .find("QUOTED-PRINTABLE") != std::string::npos;
  }
  std::string pending_;
  bool started_ = false;
};

// ---- Writing ----------------------------------------------------------------------------

// Each byte's escape in a text value: the letter after the backslash, or 0 for none.
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> escapes{};
  escapes['\\'] = '\\';
  escapes[','] = ',';
  escapes[';'] = ';';
  escapes['\n'] = 'n';
  return escapes;
}();

// A code page 437 byte as a card carries it: its UTF-8, escaped where it must be (byte 10
// is a picture, ◙, not a line end). All four bytes are copied at once and `size` kept.
struct CardByte {
  char bytes[3];
  uint8_t size;
};
const std::array<CardByte, 256> kCardBytes = [] {
  std::array<CardByte, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::string utf8;
    if (c != '\n' && kEscapes[size_t(c)] != 0) utf8 = {'\\', kEscapes[size_t(c)]};
    else vpc::appendUtf8(utf8, vpc::cp437ToUnicode(uint8_t(c)));
    utf8.copy(table[size_t(c)].bytes, 3);
    table[size_t(c)].size = uint8_t(utf8.size());
  }
  return table;
}();

// Room for any card but its UID: a record's byte is at most three of UTF-8 (two where
// escaped), none is written more than twice (the name, in N and FN), and the property
// names, line ends and folds are far less than the rest.
constexpr size_t kCardRoom = 2 * 3 * sizeof(ContactRecord) + 2048;
// And for its UID: escaped, and folded after every byte where its bytes are no UTF-8.
constexpr size_t kUidRoom = 8;

// A card written through a pointer into room made for it first, so that no byte written
// checks for room.
class CardText {
 public:
  explicit CardText(char* at) : at_(at), line_(at) {}
  char* end() const { return at_; }

  void put(std::string_view fixed) {
    std::memcpy(at_, fixed.data(), fixed.size());
    at_ += fixed.size();
  }
  void put(char c) { *at_++ = c; }
  // Lines that need no folding, such as BEGIN and END.
  void lines(std::string_view whole) {
    put(whole);
    line_ = at_;
  }
  // Bytes as they are, escaped: a UID, a number made here.
  void escaped(std::string_view bytes) {
    for (const char c : bytes) {
      const char escape = kEscapes[static_cast<unsigned char>(c)];
      if (escape != 0) *at_++ = '\\';
      *at_++ = escape != 0 ? escape : c;
    }
  }
  // Code page 437 text, as UTF-8 and escaped.
  void text(std::string_view cp437) {
    for (const char c : cp437) {
      const CardByte& byte = kCardBytes[static_cast<unsigned char>(c)];
      std::memcpy(at_, &byte, sizeof byte);
      at_ += byte.size;
    }
  }
  // The property's line ends, folded in place at 75 octets, never inside a UTF-8
  // sequence; most lines are shorter and are not looked at again.
  void endLine() {
    size_t limit = kFoldOctets;
    // After a fold the leading blank counts.
    for (char* rest = line_; size_t(at_ - rest) > limit; limit = kFoldOctets - 1) {
      size_t cut = limit;
      while (cut > 1 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
      std::memmove(rest + cut + 3, rest + cut, size_t(at_ - rest) - cut);
      std::memcpy(rest + cut, "\r\n ", 3);
      at_ += 3;
      rest += cut + 3;
    }
    lines("\r\n");
  }
  // The property begun is not written after all.
  void dropLine() { at_ = line_; }

 private:
  char* at_;
  char* line_;  // where the property's line began
};

// A blank as the text's UTF-8 has it: the PC's blank, or its NUL, which shows as one.
bool isBlank(char c) { return c == ' ' || c == '\0'; }

// Code page 437 text without the blanks at either end, as trimBlanks takes them off its
// UTF-8 (which has no tab or line end: those bytes are pictures).
std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Code page 437 text that reads as the label's UTF-8.
bool readsAs(std::string_view text, std::string_view label) {
  if (text.size() != label.size()) return false;
  for (size_t k = 0; k < text.size(); ++k)
    if (label[k] == ' ' ? !isBlank(text[k]) : text[k] != label[k]) return false;
  return true;
}

struct Labelled {
  const RemarkLabel* label;
  std::string_view value;  // code page 437, without blanks at either end
};

// A remark line (code page 437, without its padding) that begins with a label and ": ",
// with a value after them.
std::optional<Labelled> labelledLine(std::string_view line) {
  size_t colon = line.find(':');
  while (colon != std::string_view::npos && colon + 1 < line.size() && !isBlank(line[colon + 1]))
    colon = line.find(':', colon + 1);
  if (colon == std::string_view::npos || colon + 1 >= line.size()) return std::nullopt;
  const std::string_view value = withoutBlanks(line.substr(colon + 2));
  if (value.empty()) return std::nullopt;
  for (const RemarkLabel& label : kRemarkLabels)
    if (readsAs(line.substr(0, colon), label.label)) return Labelled{&label, value};
  return std::nullopt;
}

// A line that is part of another property: N's prefix and suffix, ADR's country, the
// extension of the contact's own number.
bool isComponent(const RemarkLabel& label) {
  return label.type == "prefix" || label.type == "suffix" || label.type == "country" ||
         label.type == "extension";
}

constexpr size_t kRemarkLines = std::size(ContactRecord{}.remarks);

// The remark lines, looked at once a card: those labelled, in their order, and the
// others that are not blank, the note's lines.
struct Remarks {
  std::array<Labelled, kRemarkLines> labelled;
  size_t labelledCount = 0;
  std::array<std::string_view, kRemarkLines> note;
  size_t noteCount = 0;

  explicit Remarks(const ContactRecord& r) {
    for (const ContactField& field : kContactFields) {
      if (field.role != ExchangeRole::Line) continue;
      const std::string_view text = trimPadding(storedText(r, field));
      if (withoutBlanks(text).empty()) continue;
      if (const auto line = labelledLine(text)) labelled[labelledCount++] = *line;
      else note[noteCount++] = text;
    }
  }
  // The value of the labelled line of `property`'s component `type`, or "".
  std::string_view component(std::string_view property, std::string_view type) const {
    for (size_t k = 0; k < labelledCount; ++k)
      if (labelled[k].label->property == property && labelled[k].label->type == type)
        return labelled[k].value;
    return {};
  }
};

// FN and N from "Last, First"; any other name is all in FN. N's prefix and suffix come
// from their labelled lines.
void writeName(CardText& card, std::string_view name, const Remarks& remarks) {
  const size_t comma = name.find(',');
  const std::string_view last = withoutBlanks(name.substr(0, comma));
  const std::string_view first = comma == std::string_view::npos ? std::string_view()
                                                                  : withoutBlanks(name.substr(comma + 1));
  const bool both = !last.empty() && !first.empty();
  card.put("N:");
  if (both) card.text(last), card.put(';'), card.text(first);
  else card.put(';');
  card.put(";;");
  card.text(remarks.component("N", "prefix"));
  card.put(';');
  card.text(remarks.component("N", "suffix"));
  card.endLine();
  card.put("FN:");
  if (both) card.text(first), card.put(' '), card.text(last);
  else card.text(name);
  card.endLine();
}

// A field other than the Phone as exchangeText gives it (a Zip's extension only when it
// has one); false when that is empty.
bool writeField(CardText& card, const ContactRecord& r, const ContactField& field) {
  const std::string_view stored = storedText(r, field);
  if (field.kind == FieldKind::Zip) {
    const std::string_view zip = trimPadding(stored.substr(0, 5));
    const std::string_view extension = trimPadding(stored.substr(5, 4));
    card.text(zip);
    if (!extension.empty()) card.put('-'), card.text(extension);
    return !zip.empty() || !extension.empty();
  }
  const std::string_view text = trimPadding(stored);
  card.text(text);
  return !text.empty();
}

// The components of a structured property, from the fields that make it up, its
// country from a labelled line; nothing when they are all blank.
void writeComponents(CardText& card, const ContactRecord& r, std::string_view property,
                     const Remarks& remarks) {
  std::array<const ContactField*, kAddressComponents> parts{};
  for (const ContactField& field : kContactFields)
    if (field.vcardProperty == property) parts[field.lastComponent - 1] = &field;
  card.put(property);
  bool given = false;
  for (size_t k = 0; k < parts.size(); ++k) {
    card.put(k == 0 ? ':' : ';');
    if (parts[k] != nullptr) given = writeField(card, r, *parts[k]) || given;
  }
  const std::string_view country = remarks.component(property, "country");
  card.text(country);
  if (given || !country.empty()) card.endLine();
  else card.dropLine();
}

// The contact's own number: the Phone as shown, else a call abroad in the dial string as
// its E.164 number, with the extension of its labelled line. A label every address book
// files: a contact with a company is called at work. PREF tells the contact's own number
// from the further ones of the remark lines.
void writePhone(CardText& card, const ContactRecord& r, const Remarks& remarks) {
  const char* phone = r.phone;
  const std::string_view stored(phone, sizeof r.phone);
  // formatPhone's "(212) 555-0199", made in place.
  const char shown[14] = {'(', phone[0], phone[1], phone[2], ')', ' ', phone[3], phone[4], phone[5],
                          '-', phone[6], phone[7], phone[8], phone[9]};
  const bool hasPhone = !trimPadding(stored).empty();
  const std::string abroad =
      hasPhone ? std::string() : e164OfDialString(storedText(r, contactField(FieldId::CustomDial)));
  if (!hasPhone && abroad.empty()) return;
  const bool work = !trimPadding(storedText(r, contactField(FieldId::Company))).empty();
  card.put(work ? "TEL;TYPE=WORK,VOICE,PREF:" : "TEL;TYPE=HOME,VOICE,PREF:");
  if (hasPhone) card.text(trimPadding(std::string_view(shown, sizeof shown)));
  else card.escaped(abroad);
  if (const std::string_view extension = remarks.component("TEL", "extension"); !extension.empty())
    card.put(" ext. "), card.text(extension);
  card.endLine();
}

// The note, and the labelled lines that are properties of their own, a number's TYPE
// kept.
void writeRemarks(CardText& card, std::string_view property, const Remarks& remarks) {
  if (remarks.noteCount > 0) {
    card.put(property);
    card.put(':');
    for (size_t k = 0; k < remarks.noteCount; ++k) {
      if (k > 0) card.put("\\n");
      card.text(remarks.note[k]);
    }
    card.endLine();
  }
  for (size_t k = 0; k < remarks.labelledCount; ++k) {
    const RemarkLabel& label = *remarks.labelled[k].label;
    if (isComponent(label)) continue;
    card.put(label.property);
    if (!label.type.empty()) card.put(";TYPE="), card.put(label.type);
    const bool address = label.property == "ADR";
    card.put(address ? ":;;" : ":");
    card.text(remarks.labelled[k].value);
    if (address) card.put(";;;;");
    card.endLine();
  }
}

// The property that `field` is the first of, as the record gives it.
void writeProperty(CardText& card, const ContactRecord& r, const ContactField& field,
                   const Remarks& remarks) {
  const std::string_view property = field.vcardProperty;
  switch (field.role) {
    case ExchangeRole::Name: writeName(card, trimPadding(storedText(r, field)), remarks); return;
    case ExchangeRole::Text: case ExchangeRole::Structured:
      card.put(property);
      card.put(':');
      if (writeField(card, r, field)) card.endLine();
      else card.dropLine();
      return;
    case ExchangeRole::Component: writeComponents(card, r, property, remarks); return;
    case ExchangeRole::Phone: writePhone(card, r, remarks); return;
    case ExchangeRole::Line: writeRemarks(card, property, remarks); return;
  }
}

}  // namespace

bool looksLikeVCard(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return startsWithNoCase(trimBlanks(text), "BEGIN:VCARD");
}

struct VCardReader::State {
  explicit State(DraftSink s) : sink(std::move(s)) {}
  DraftSink sink;
  VCardReading reading;
  std::optional<Card> card;
  Property property;  // the line being read, its room kept from line to line
  int depth = 0;  // an AGENT's card inside a card is not a contact of its own
  Unfolder unfolder;
  std::string line;          // the physical line read so far
  bool lineCut = false;      // its rest, past kMaxLine, is being dropped
  bool afterCr = false;      // a CR ended the last line: an LF next is part of that end
  bool started = false;      // past a byte-order mark
  std::string problem;

  void take(std::string_view logical) {
    if (!parseProperty(logical, property)) return;
    Property& p = property;
    const bool vcard = equalsNoCase(trimBlanks(p.value), "VCARD");
    if (p.name == "BEGIN" && vcard) {
      // The card before's room is kept for the next one's texts.
      if (depth++ == 0) card ? card->clear() : void(card.emplace());
      if (depth > kMaxDepth) problem = "cards nested more than " + std::to_string(kMaxDepth) + " deep";
    } else if (p.name == "END" && vcard && depth > 0) {
      if (--depth == 0) {
        card->finish();
        sink(card->draft);
        ++reading.cards;
      }
    } else if (depth == 1) {
      card->take(p);
    }
  }
  void endLine() {
    unfolder.line(line, card && card->version21, [this](std::string_view l) { take(l); });
    line.clear();
    lineCut = false;
  }
};

VCardReader::VCardReader(DraftSink sink) : state_(std::make_unique<State>(std::move(sink))) {}
VCardReader::~VCardReader() = default;

bool VCardReader::feed(std::string_view piece) {
  State& s = *state_;
  if (!s.started) {
    s.started = true;
    if (piece.substr(0, 3) == "\xEF\xBB\xBF") piece.remove_prefix(3);
  }
  while (!piece.empty() && s.problem.empty()) {
    if (s.afterCr && piece[0] == '\n') piece.remove_prefix(1);
    s.afterCr = false;
    size_t end = 0;
    while (end < piece.size() && piece[end] != '\n' && piece[end] != '\r') ++end;
    if (end == piece.size()) end = std::string_view::npos;
    const std::string_view part = piece.substr(0, end);
    if (!s.lineCut) {
      s.line.append(part.substr(0, kMaxLine - std::min(kMaxLine, s.line.size())));
      s.lineCut = s.line.size() >= kMaxLine;
    }
    if (end == std::string_view::npos) break;
    s.afterCr = piece[end] == '\r';
    piece.remove_prefix(end + 1);
    s.endLine();
  }
  return s.problem.empty();
}

VCardReading VCardReader::finish() {
  State& s = *state_;
  if (s.problem.empty()) {
    if (!s.line.empty()) s.endLine();
    s.unfolder.flush([&s](std::string_view l) { s.take(l); });
    if (s.depth > 0) ++s.reading.unended;
  }
  return s.reading;
}

const std::string& VCardReader::problem() const { return state_->problem; }

VCardReading readVCards(std::string_view text, const DraftSink& sink) {
  VCardReader reader(sink);
  reader.feed(text);
  return reader.finish();
}

std::string vcardOf(const ContactRecord& r, std::string_view uid) {
  std::string out;
  appendVCard(out, r, uid);
  return out;
}

void appendVCard(std::string& out, const ContactRecord& r, std::string_view uid) {
  // The first field of each property, the standard properties first, then this
  // program's own X- ones.
  static const std::vector<const ContactField*> kWritten = [] {
    std::vector<const ContactField*> order;
    for (const bool own : {false, true})
      for (const ContactField& field : kContactFields)
        if (field.vcardProperty.starts_with("X-") == own && fieldOf(field.vcardProperty) == &field)
          order.push_back(&field);
    return order;
  }();
  thread_local std::string room;  // kept from card to card
  if (const size_t need = kCardRoom + kUidRoom * (uid.size() + 8); room.size() < need) room.resize(need);
  CardText card(room.data());
  card.lines("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:");
  card.lines(kProductId);
  card.lines("\r\n");
  if (!uid.empty()) {
    card.put("UID:");
    card.escaped(uid);
    card.endLine();
  }
  const Remarks remarks(r);
  for (const ContactField* field : kWritten) writeProperty(card, r, *field, remarks);
  card.lines("END:VCARD\r\n");
  out.append(room.data(), card.end());
}

}  // namespace corvalin
