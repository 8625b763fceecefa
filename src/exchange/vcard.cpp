#include "exchange/vcard.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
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

void appendEscaped(std::string& out, std::string_view text) {
  // A test a byte, not the library's search for each byte in the set.
  const auto isSpecial = [](char c) { return c == '\\' || c == ',' || c == ';' || c == '\n'; };
  for (size_t at = 0; at < text.size();) {
    size_t special = at;
    while (special < text.size() && !isSpecial(text[special])) ++special;
    out.append(text.substr(at, special - at));
    if (special == text.size()) break;
    const char c = text[special];
    out.push_back('\\');
    out.push_back(c == '\n' ? 'n' : c);
    at = special + 1;
  }
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  appendEscaped(out, text);
  return out;
}

// Folds at 75 octets, never inside a UTF-8 sequence; every line ends in CR LF.
void appendFolded(std::string& out, std::string_view line) {
  size_t limit = kFoldOctets;
  while (line.size() > limit) {
    size_t cut = limit;
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    limit = kFoldOctets - 1;  // the leading blank counts
  }
  out.append(line).append("\r\n");
}

// The remark lines that are labelled, in their order.
std::vector<LabelledLine> labelledLines(const ContactRecord& r) {
  std::vector<LabelledLine> out;
  thread_local std::string text;  // one buffer for every line of every card
  for (const ContactField& field : kContactFields) {
    if (field.role != ExchangeRole::Line || trimPadding(storedText(r, field)).empty()) continue;
    text.clear();
    appendExchangeText(text, r, field);
    if (auto line = labelledLine(text)) out.push_back(std::move(*line));
  }
  return out;
}

// The value of the labelled line of `property`'s component `type`, or "".
std::string componentLine(const std::vector<LabelledLine>& lines, std::string_view property,
                          std::string_view type) {
  for (const LabelledLine& line : lines)
    if (line.label->property == property && line.label->type == type) return line.value;
  return {};
}

// A line that is part of another property: N's prefix and suffix, ADR's country, the
// extension of the contact's own number.
bool isComponent(const RemarkLabel& label) {
  return label.type == "prefix" || label.type == "suffix" || label.type == "country" ||
         label.type == "extension";
}

// The lines of the property's fields that are not blank, one under the other, into
// `note`; the labelled ones go out as their own properties instead.
void noteText(std::string& note, const ContactRecord& r, std::string_view property) {
  note.clear();
  thread_local std::string text;
  for (const ContactField& field : kContactFields) {
    if (field.vcardProperty != property || trimPadding(storedText(r, field)).empty()) continue;
    text.clear();
    appendExchangeText(text, r, field);
    if (trimBlanks(text).empty() || labelledLine(text)) continue;
    if (!note.empty()) note += '\n';
    note += text;
  }
}

// FN and N from "Last, First"; any other name is all in FN. N's prefix and suffix come
// from their labelled lines.
void appendName(std::string& out, const std::string& name, const std::vector<LabelledLine>& lines) {
  const size_t comma = name.find(',');
  const std::string_view last = trimBlanks(std::string_view(name).substr(0, comma));
  const std::string_view first =
      comma == std::string::npos ? std::string_view()
                                 : trimBlanks(std::string_view(name).substr(comma + 1));
  thread_local std::string line;  // kept from card to card
  const bool both = !last.empty() && !first.empty();
  line.assign("N:");
  if (both) appendEscaped(line, last), line += ';', appendEscaped(line, first);
  else line += ';';
  line += ";;";
  appendEscaped(line, componentLine(lines, "N", "prefix"));
  line += ';';
  appendEscaped(line, componentLine(lines, "N", "suffix"));
  appendFolded(out, line);
  line.assign("FN:");
  if (both) appendEscaped(line, first), line += ' ', appendEscaped(line, last);
  else appendEscaped(line, name);
  appendFolded(out, line);
}

// The labelled lines that are properties of their own, a numbers' TYPE kept.
void appendLabelled(std::string& out, const std::vector<LabelledLine>& lines) {
  for (const LabelledLine& line : lines) {
    const RemarkLabel& label = *line.label;
    if (isComponent(label)) continue;
    std::string head(label.property);
    if (!label.type.empty()) head += ";TYPE=" + std::string(label.type);
    if (label.property == "ADR") appendFolded(out, head + ":;;" + escape(line.value) + ";;;;");
    else appendFolded(out, head + ":" + escape(line.value));
  }
}

// The components of a structured property, from the fields that make it up; nothing
// when they are all blank.
void appendComponents(std::string& out, const ContactRecord& r, std::string_view property,
                      const std::vector<LabelledLine>& lines) {
  thread_local std::array<std::string, kAddressComponents> parts;  // kept from card to card
  thread_local std::string line;
  for (std::string& part : parts) part.clear();
  bool given = false;
  for (const ContactField& field : kContactFields) {
    if (field.vcardProperty != property) continue;
    std::string& part = parts[field.lastComponent - 1];
    part.clear();
    appendExchangeText(part, r, field);
    given = given || !part.empty();
  }
  parts.back() = componentLine(lines, property, "country");
  given = given || !parts.back().empty();
  if (!given) return;
  line.assign(property);
  for (size_t k = 0; k < parts.size(); ++k) line += k == 0 ? ':' : ';', appendEscaped(line, parts[k]);
  appendFolded(out, line);
}

// The contact's own number: the Phone as shown, else a call abroad in the dial string as
// its E.164 number, with the extension of its labelled line. A label every address book
// files: a contact with a company is called at work. PREF tells the contact's own number
// from the further ones of the remark lines.
void appendPhone(std::string& out, const ContactRecord& r, const std::vector<LabelledLine>& lines) {
  std::string number = exchangeText(r, contactField(FieldId::Phone));
  if (number.empty()) number = e164OfDialString(fieldText(r.customDial));
  if (number.empty()) return;
  if (const std::string extension = componentLine(lines, "TEL", "extension"); !extension.empty())
    number += " ext. " + extension;
  const bool work = !trimPadding(fieldText(r.company)).empty();
  thread_local std::string line;
  line.assign(work ? "TEL;TYPE=WORK,VOICE,PREF:" : "TEL;TYPE=HOME,VOICE,PREF:");
  appendEscaped(line, number);
  appendFolded(out, line);
}

// The property that `field` is the first of, as the record gives it.
void appendProperty(std::string& out, const ContactRecord& r, const ContactField& field,
                    const std::vector<LabelledLine>& lines) {
  const std::string_view property = field.vcardProperty;
  switch (field.role) {
    case ExchangeRole::Name: appendName(out, exchangeText(r, field), lines); return;
    case ExchangeRole::Text: case ExchangeRole::Structured: {
      // The line made in one buffer kept from card to card.
      thread_local std::string text, line;
      text.clear();
      appendExchangeText(text, r, field);
      if (text.empty()) return;
      line.assign(property).push_back(':');
      appendEscaped(line, text);
      appendFolded(out, line);
      return;
    }
    case ExchangeRole::Component: appendComponents(out, r, property, lines); return;
    case ExchangeRole::Phone: appendPhone(out, r, lines); return;
    case ExchangeRole::Line: {
      thread_local std::string note, line;
      noteText(note, r, property);
      if (!note.empty()) {
        line.assign(property).push_back(':');
        appendEscaped(line, note);
        appendFolded(out, line);
      }
      appendLabelled(out, lines);
      return;
    }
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
  out.append("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:").append(kProductId).append("\r\n");
  if (!uid.empty()) {
    thread_local std::string line;
    line.assign("UID:");
    appendEscaped(line, uid);
    appendFolded(out, line);
  }
  const std::vector<LabelledLine> lines = labelledLines(r);
  for (const ContactField* field : kWritten) appendProperty(out, r, *field, lines);
  out += "END:VCARD\r\n";
}

}  // namespace corvalin
