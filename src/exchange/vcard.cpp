#include "exchange/vcard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstring>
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
constexpr std::string_view kProductId = kVCardProductId;
// The longest line kept: far beyond any text a record holds, short of exhausting memory.
constexpr size_t kMaxLine = size_t(4) << 20;
// Cards inside cards (an AGENT's) deeper than this are no address book's.
constexpr int kMaxDepth = 16;
// An address has seven components; the last, the country, no field holds.
constexpr size_t kAddressComponents = 7;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The first field a property carries, or none.
const ContactField* fieldOf(std::string_view property) {
  for (const ContactField& field : kContactFields)
    if (field.vcardProperty == property) return &field;
  return nullptr;
}

// ---- Reading ----------------------------------------------------------------------------

// What the reader does with a property, found once a line from its name.
enum class Role : uint8_t { Other, Begin, End, Version, FullName, Uid, ProductId, Field };
struct Known {
  Role role = Role::Other;
  const ContactField* field = nullptr;  // Role::Field: the first field the property carries
};

// The properties the reader knows, each found with a look or two in a small table (by
// its length and first and last letters), as this runs for every line.
class KnownProperties {
 public:
  KnownProperties() {
    add("BEGIN", {Role::Begin});
    add("END", {Role::End});
    add("VERSION", {Role::Version});
    add("FN", {Role::FullName});
    add("UID", {Role::Uid});
    add("PRODID", {Role::ProductId});
    for (const ContactField& field : kContactFields)
      if (fieldOf(field.vcardProperty) == &field) add(field.vcardProperty, {Role::Field, &field});
  }
  // `name` in capitals.
  const Known& operator[](std::string_view name) const {
    static constexpr Known kOther;
    if (name.empty()) return kOther;
    for (size_t at = slot(name);; at = (at + 1) % kSlots) {
      const std::string_view known = slots_[at].name;
      if (known.empty()) return kOther;
      // Compared in place: no call to the library's compare for a few bytes.
      if (known.size() == name.size() &&
          std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) { return a == b; }))
        return slots_[at].known;
    }
  }

 private:
  static constexpr size_t kSlots = 64;  // far more than the names, so that most take one look
  struct Slot {
    std::string_view name;
    Known known;
  };
  static size_t slot(std::string_view name) {
    return (name.size() * 5 + uint8_t(name.front()) + uint8_t(name.back()) * 3) % kSlots;
  }
  void add(std::string_view name, Known known) {
    size_t at = slot(name);
    while (!slots_[at].name.empty()) at = (at + 1) % kSlots;
    slots_[at] = {name, known};
  }
  std::array<Slot, kSlots> slots_{};
};

const Known& knownProperty(std::string_view name) {
  static const KnownProperties kKnown;
  return kKnown[name];
}

struct Param {
  std::string_view name, value;  // as written, blanks trimmed and the value unquoted
};

// One logical line, seen through views of it; the room of each part is kept from line
// to line, as this runs for every line.
struct Property {
  std::string_view name;      // capitals, group dropped: of the line, or of `upper`
  std::string upper;          // a name written with small letters, in capitals
  std::vector<Param> params;  // 2.1's bare ones named
  std::string_view value;     // as written, or in a buffer below once decoded
  std::string decoded;        // a QUOTED-PRINTABLE value
  std::string converted;      // a value in a CHARSET of its own, as UTF-8
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool containsNoCase(std::string_view text, std::string_view upper) {
  for (size_t at = 0; at + upper.size() <= text.size(); ++at)
    if (equalsNoCase(text.substr(at, upper.size()), upper)) return true;
  return false;
}


std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// The first colon outside double quotes, or npos. `plain`: the head before it is a name
// alone, without parameters or quotes, as on most lines.
size_t valueColon(std::string_view line, bool& plain) {
  plain = false;
  for (size_t k = 0; k < line.size(); ++k) {
    if (line[k] == ';' || line[k] == '"') break;
    if (line[k] == ':') return plain = true, k;
  }
  bool quoted = false;
  for (size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') quoted = !quoted;
    else if (line[k] == ':' && !quoted) return k;
  }
  return std::string_view::npos;
}

// The property's name from the first part of its head, its group dropped; copied only
// when it has small letters, as few do.
void setName(Property& p, std::string_view part) {
  const std::string_view name = trimBlanks(part.substr(part.rfind('.') + 1));
  if (std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    p.name = name;
    return;
  }
  p.upper.assign(name);
  for (char& c : p.upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  p.name = p.upper;
}

// "TEL;TYPE=CELL:..." into its parts, views of `line`; 2.1's bare parameters ("WORK",
// "QUOTED-PRINTABLE") are given the name they stand for. False when the line has no
// colon.
bool parseProperty(std::string_view line, Property& p) {
  bool plain = false;
  const size_t colon = valueColon(line, plain);
  if (colon == std::string_view::npos) return false;
  p.value = line.substr(colon + 1);
  p.params.clear();
  // The head's parts at semicolons outside quotes: the name, then the parameters.
  const std::string_view head = line.substr(0, colon);
  if (plain) {
    setName(p, head);
    return true;
  }
  size_t start = 0;
  bool quoted = false;
  for (size_t k = 0; k <= head.size(); ++k) {
    if (k < head.size() && head[k] == '"') quoted = !quoted;
    if (k < head.size() && (head[k] != ';' || quoted)) continue;
    const bool first = start == 0;
    const std::string_view part = head.substr(start, k - start);
    start = k + 1;
    if (first) {  // the name, its group dropped
      setName(p, part);
      continue;
    }
    const size_t eq = part.find('=');
    if (eq != std::string_view::npos) {
      p.params.push_back(
          {trimBlanks(part.substr(0, eq)), unquote(trimBlanks(part.substr(eq + 1)))});
      continue;
    }
    const std::string_view bare = trimBlanks(part);
    const bool encoding = equalsNoCase(bare, "QUOTED-PRINTABLE") || equalsNoCase(bare, "BASE64") ||
                          equalsNoCase(bare, "8BIT") || equalsNoCase(bare, "7BIT");
    p.params.push_back({encoding ? "ENCODING" : "TYPE", bare});
  }
  return true;
}

// The first parameter `name` (capitals) has, in any case; "" when none.
std::string_view param(const Property& p, std::string_view name) {
  for (const Param& param : p.params)
    if (equalsNoCase(param.name, name)) return param.value;
  return {};
}

// Every value of the TYPE parameters, in any case (TYPE=WORK,VOICE;TYPE=PREF), split at
// commas outside double quotes, into `out`.
void typesInto(std::vector<std::string_view>& out, const Property& p) {
  out.clear();
  for (const Param& param : p.params) {
    if (!equalsNoCase(param.name, "TYPE")) continue;
    const std::string_view v = param.value;
    bool quoted = false;
    size_t start = 0;
    for (size_t k = 0; k < v.size(); ++k) {
      if (v[k] == '"') quoted = !quoted;
      else if (v[k] == ',' && !quoted) {
        out.push_back(trimBlanks(v.substr(start, k - start)));
        start = k + 1;
      }
    }
    out.push_back(trimBlanks(v.substr(start)));
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void decodeQuotedPrintableInto(std::string& out, std::string_view v) {
  out.clear();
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
}

// \n \N \, \; \\ as the characters they stand for; other backslashes stay as written.
// Appended to `out`.
void appendUnescaped(std::string& out, std::string_view v) {
  for (size_t at = 0;;) {
    const size_t slash = v.find('\\', at);
    out.append(v.substr(at, slash - at));  // the text up to it as it is
    if (slash == std::string_view::npos) return;
    if (slash + 1 == v.size()) {
      out.push_back('\\');
      return;
    }
    const char next = v[slash + 1];
    if (next == 'n' || next == 'N') out.push_back('\n');
    else if (next == ',' || next == ';' || next == '\\') out.push_back(next);
    else out += {'\\', next};
    at = slash + 2;
  }
}

// The same into `out`, in the room it has.
void unescapeInto(std::string& out, std::string_view v) {
  out.clear();
  appendUnescaped(out, v);
}

// The components of a structured value (N, ADR, ORG), split at unescaped semicolons and
// unescaped: views of the value where they have no backslash, of one buffer of the
// unescaped ones where they have.
class Components {
 public:
  // `keep`: the value is copied, to outlive its line.
  void read(std::string_view v, bool keep) {
    if (keep) v = kept_.assign(v);
    text_ = v;
    unescaped_.clear();
    parts_.clear();
    size_t start = 0;
    bool escaped = false;  // the component has a backslash to undo
    for (size_t k = 0; k < v.size(); ++k) {
      if (v[k] == '\\') ++k, escaped = true;
      else if (v[k] == ';') {
        add(start, k, escaped);
        start = k + 1;
        escaped = false;
      }
    }
    add(std::min(start, v.size()), v.size(), escaped);
  }
  void clear() { parts_.clear(); }
  size_t size() const { return parts_.size(); }
  std::string_view operator[](size_t k) const {
    const Part& part = parts_[k];
    return (part.unescaped ? std::string_view(unescaped_) : text_).substr(part.at, part.size);
  }

 private:
  struct Part {
    bool unescaped;
    size_t at, size;  // in the value, or in unescaped_
  };
  void add(size_t from, size_t to, bool escaped) {
    if (!escaped) {
      parts_.push_back({false, from, to - from});
      return;
    }
    const size_t at = unescaped_.size();
    appendUnescaped(unescaped_, text_.substr(from, to - from));
    parts_.push_back({true, at, unescaped_.size() - at});
  }
  std::string_view text_;
  std::string kept_, unescaped_;
  std::vector<Part> parts_;
};

// The value made UTF-8 text, in the property's buffers; false for binary data (a photo,
// a sound).
bool decodeValue(Property& p) {
  if (p.params.empty()) return true;  // most lines: text as written
  const std::string_view encoding = param(p, "ENCODING");
  if (equalsNoCase(encoding, "B") || equalsNoCase(encoding, "BASE64")) return false;
  if (equalsNoCase(encoding, "QUOTED-PRINTABLE")) {
    decodeQuotedPrintableInto(p.decoded, p.value);
    p.value = p.decoded;
  }
  const std::string_view charset = param(p, "CHARSET");
  if (equalsNoCase(charset, "ISO-8859-1") || equalsNoCase(charset, "ISO-8859-15") ||
      equalsNoCase(charset, "LATIN1") || equalsNoCase(charset, "WINDOWS-1252") ||
      equalsNoCase(charset, "CP1252")) {
    windows1252ToUtf8Into(p.converted, p.value);
    p.value = p.converted;
  }
  return true;
}

bool anyNonBlank(const Components& parts, size_t from, size_t to) {
  for (size_t k = from; k < to && k < parts.size(); ++k)
    if (!trimBlanks(parts[k]).empty()) return true;
  return false;
}

// The components [from, to) that are not blank, trimmed and joined by `separator`,
// appended to `out`.
void appendJoined(std::string& out, const Components& parts, size_t from, size_t to,
                  std::string_view separator) {
  bool first = true;
  for (size_t k = from; k < to && k < parts.size(); ++k) {
    const std::string_view part = trimBlanks(parts[k]);
    if (part.empty()) continue;
    if (!first) out += separator;
    out += part;
    first = false;
  }
}

std::string joined(const Components& parts) {
  std::string out;
  appendJoined(out, parts, 0, SIZE_MAX, ", ");
  return out;
}

// A phone's label from its types: the first that says where it rings.
std::string_view phoneLabel(const std::vector<std::string_view>& types) {
  static constexpr std::pair<std::string_view, std::string_view> kPlaces[] = {
      {"HOME", "Home"}, {"WORK", "Work"},   {"CELL", "Cell"}, {"FAX", "Fax"},
      {"PAGER", "Pager"}, {"CAR", "Car"},   {"MSG", "Msg"},   {"VIDEO", "Video"},
      {"TEXT", "Text"}, {"MAIN", "Main"}};
  for (const std::string_view type : types)
    for (const auto& [place, label] : kPlaces)
      if (equalsNoCase(type, place)) return label;
  return {};
}

// One card being read, each text keeping its room from card to card.
struct Card {
  ContactDraft draft;
  std::string fullName;
  Components n;      // N's, kept until the card ends
  Components parts;  // another structured value's, seen in its line
  std::string text;  // a value unescaped
  std::vector<std::string_view> types;
  std::bitset<kContactFieldCount> componentsTaken;  // by the property's first field: only a
                                                    // card's first ADR is its address
  bool version21 = false;
  bool ours = false;          // written by this program, which marks the contact's number
  bool anyPreferred = false;  // a number marked preferred

  // `p`'s value is decoded in its own buffers.
  void take(Property& p, const Known& known) {
    if (known.role == Role::Version) version21 = trimBlanks(p.value) == "2.1";
    if (!decodeValue(p)) {
      draft.unkept.emplace_back(p.name);  // a photo, a sound, a key
      return;
    }
    const std::string_view value = p.value;
    switch (known.role) {
      case Role::FullName: unescapeInto(fullName, value); return;
      case Role::Uid: {
        unescapeInto(draft.uid, value);
        const std::string_view kept = trimBlanks(draft.uid);
        const size_t from = size_t(kept.data() - draft.uid.data());
        draft.uid.erase(from + kept.size()).erase(0, from);
        return;
      }
      case Role::ProductId: ours = value == kProductId; return;
      case Role::Field: break;
      case Role::Other: case Role::Begin: case Role::End: case Role::Version:
        unescapeInto(text, value);
        takeOther(p, text);
        return;
    }
    const ContactField& field = *known.field;
    switch (field.role) {
      case ExchangeRole::Name: n.read(value, true); break;
      case ExchangeRole::Text: unescapeInto(draft[field.id], value); break;
      case ExchangeRole::Structured:
        parts.read(value, false);
        draft[field.id].clear();
        appendJoined(draft[field.id], parts, 0, SIZE_MAX, ", ");
        break;
      case ExchangeRole::Component: parts.read(value, false), takeComponents(field, p); break;
      case ExchangeRole::Phone: unescapeInto(text, value), takePhone(p, text); break;
      case ExchangeRole::Line: unescapeInto(text, value), takeNote(text); break;
    }
  }

  // A property no field holds: a labelled remark line where it has a label, else a
  // count of what was not kept. What only describes the card itself is neither.
  void takeOther(const Property& p, std::string_view value) {
    static constexpr std::string_view kAboutTheCard[] = {
        "VERSION", "PRODID", "REV", "KIND", "SORT-STRING", "CLASS", "SOURCE", "NAME", "PROFILE",
        "MAILER", "LABEL"};
    if (trimBlanks(value).empty()) return;
    typesInto(types, p);
    if (const RemarkLabel* label = remarkLabelOf(p.name, types)) {
      draft.labelled.push_back({label, std::string(trimBlanks(value))});
      return;
    }
    for (std::string_view about : kAboutTheCard)
      if (p.name == about) return;
    draft.unkept.emplace_back(p.name);
  }

  // A field of one component takes it as written; one of several (the street after the
  // PO box and extended address) takes those that are not blank, joined. The country
  // is a labelled line; so is a second address, whole. The components are in `parts`.
  void takeComponents(const ContactField& first, const Property& p) {
    if (componentsTaken.test(size_t(first.id))) {
      std::string whole = joined(parts);
      typesInto(types, p);
      if (!whole.empty()) draft.labelled.push_back({remarkLabelOf("ADR", types), std::move(whole)});
      return;
    }
    componentsTaken.set(size_t(first.id));
    if (parts.size() > kAddressComponents - 1 && !trimBlanks(parts[kAddressComponents - 1]).empty())
      draft.labelled.push_back({remarkLabelNamed("Country"), std::string(trimBlanks(parts[kAddressComponents - 1]))});
    for (const ContactField& field : kContactFields) {
      if (field.role != ExchangeRole::Component || field.vcardProperty != first.vcardProperty)
        continue;
      if (field.lastComponent - field.firstComponent > 1) {
        draft[field.id].clear();
        appendJoined(draft[field.id], parts, field.firstComponent, field.lastComponent, ", ");
      } else if (field.firstComponent < parts.size()) {
        draft[field.id].assign(parts[field.firstComponent]);
      }
    }
  }

  // The preferred number (2.1 and 3.0 TYPE=PREF, 4.0 PREF=1) comes first, to become the
  // contact's Phone.
  void takePhone(const Property& p, std::string_view number) {
    typesInto(types, p);
    const bool preferred = param(p, "PREF") == "1" ||
                           std::any_of(types.begin(), types.end(),
                                       [](std::string_view t) { return equalsNoCase(t, "PREF"); });
    anyPreferred = anyPreferred || preferred;
    DraftPhone phone{std::string(trimBlanks(number)), std::string(phoneLabel(types))};
    auto at = preferred ? draft.phones.begin() : draft.phones.end();
    draft.phones.insert(at, std::move(phone));
  }

  void takeNote(std::string_view note) {
    size_t start = 0;
    while (start <= note.size()) {
      const size_t end = std::min(note.find('\n', start), note.size());
      std::string_view line = note.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!trimBlanks(line).empty()) draft.remarks.emplace_back(trimPadding(line));
      start = end + 1;
    }
  }

  // "Last, First": N's family name, then its given and additional names; FN when N
  // gives no family name.
  void finish() {
    draft.firstPhoneIsOwn = anyPreferred || !ours;
    const std::string_view family = n.size() == 0 ? std::string_view() : trimBlanks(n[0]);
    // The prefix and suffix ("Dr.", "Jr.") are labelled lines.
    for (const auto& [at, label] : {std::pair<size_t, const char*>{3, "Prefix"}, {4, "Suffix"}})
      if (at < n.size() && !trimBlanks(n[at]).empty())
        draft.labelled.push_back({remarkLabelNamed(label), std::string(trimBlanks(n[at]))});
    std::string& name = draft[FieldId::Name];
    name.clear();
    if (!family.empty()) {
      name.append(family);
      if (anyNonBlank(n, 1, 3)) name.append(", "), appendJoined(name, n, 1, 3, " ");
    } else if (!trimBlanks(fullName).empty()) {
      name.assign(fullName);
    } else {
      appendJoined(name, n, 1, 3, " ");
    }
  }

  // Ready for the next card.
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
// logical line keeps at most kMaxLine bytes; the rest of a longer one is dropped. A
// logical line of one physical line is seen where it was read, not copied, until the
// piece of text it is in goes (hold()).
class Unfolder {
 public:
  // `inPiece`: `physical` stays readable until the next hold(); else it is copied.
  template <typename Emit>
  void line(std::string_view physical, bool inPiece, bool version21, Emit&& emit) {
    const bool continues = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    const bool softBreak = !pending_.empty() && pending_.back() == '=' && quotedPrintable() &&
                           !startsWithNoCase(trimBlanks(physical), "END:VCARD");
    if (started_ && (continues || softBreak)) {
      hold();
      // A soft break's next line is all text; a fold's first blank is not, after 2.1.
      if (softBreak) held_.pop_back();
      append(continues && !softBreak && !version21 ? physical.substr(1) : physical);
      return;
    }
    flush(emit);
    started_ = true;
    if (inPiece) {
      pending_ = physical;
    } else {
      append(physical);
    }
  }
  template <typename Emit>
  void flush(Emit&& emit) {
    if (started_) emit(pending_);
    pending_ = {};
    held_.clear();
    inHeld_ = false;
    started_ = false;
  }
  // The line so far copied out of the piece it was read in.
  void hold() {
    if (inHeld_) return;
    held_.assign(pending_);
    pending_ = held_;
    inHeld_ = true;
  }

 private:
  void append(std::string_view text) {
    hold();
    held_.append(text.substr(0, kMaxLine - std::min(kMaxLine, held_.size())));
    pending_ = held_;
  }
  bool quotedPrintable() const {
    return containsNoCase(pending_.substr(0, pending_.find(':')), "QUOTED-PRINTABLE");
  }
  std::string held_;
  std::string_view pending_;  // the logical line so far: of the piece, or of held_
  bool inHeld_ = false;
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
  std::array<LabelledRemark, kRemarkLines> labelled;
  size_t labelledCount = 0;
  std::array<std::string_view, kRemarkLines> note;
  size_t noteCount = 0;

  explicit Remarks(const ContactRecord& r) {
    for (const ContactField& field : kContactFields) {
      if (field.role != ExchangeRole::Line) continue;
      const std::string_view text = trimPadding(storedText(r, field));
      if (withoutBlanks(text).empty()) continue;
      if (const auto line = labelledRemark(text)) labelled[labelledCount++] = *line;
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

std::optional<LabelledRemark> labelledRemark(std::string_view line) {
  size_t colon = line.find(':');
  while (colon != std::string_view::npos && colon + 1 < line.size() && !isBlank(line[colon + 1]))
    colon = line.find(':', colon + 1);
  if (colon == std::string_view::npos || colon + 1 >= line.size()) return std::nullopt;
  const std::string_view value = withoutBlanks(line.substr(colon + 2));
  if (value.empty()) return std::nullopt;
  for (const RemarkLabel& label : kRemarkLabels)
    if (readsAs(line.substr(0, colon), label.label)) return LabelledRemark{&label, value};
  return std::nullopt;
}

bool looksLikeVCard(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return startsWithNoCase(trimBlanks(text), "BEGIN:VCARD");
}

// Where the first line of `text` ends: its first CR or LF, or the text's size. Eight
// bytes are looked at a time, as this runs over every byte of the text.
size_t lineEnd(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  // The high bit of each byte that is zero; below the first such byte, no false ones.
  const auto zeroBytes = [](uint64_t w) { return (w - kOnes) & ~w & kHighs; };
  size_t at = 0;
  for (; std::endian::native == std::endian::little && at + 8 <= text.size(); at += 8) {
    uint64_t word;  // the text's first byte its lowest
    std::memcpy(&word, text.data() + at, 8);
    if (const uint64_t ends = zeroBytes(word ^ ('\n' * kOnes)) | zeroBytes(word ^ ('\r' * kOnes)))
      return at + size_t(std::countr_zero(ends)) / 8;
  }
  while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
  return at;
}

struct VCardReader::State {
  explicit State(DraftSink s) : sink(std::move(s)) {}
  DraftSink sink;
  VCardReading reading;
  std::optional<Card> card;
  Property property;  // the line being read, its room kept from line to line
  int depth = 0;  // an AGENT's card inside a card is not a contact of its own
  Unfolder unfolder;
  std::string line;          // a physical line that a piece ended inside, read so far
  bool lineCut = false;      // its rest, past kMaxLine, is being dropped
  bool afterCr = false;      // a CR ended the last line: an LF next is part of that end
  size_t bomRead = 0;        // bytes of a byte-order mark read, which a piece may end inside
  bool started = false;      // past the byte-order mark, or what stands in its place
  std::string problem;

  void take(std::string_view logical) {
    if (!parseProperty(logical, property)) return;
    Property& p = property;
    const Known& known = knownProperty(p.name);
    const auto vcard = [&p] { return equalsNoCase(trimBlanks(p.value), "VCARD"); };
    if (known.role == Role::Begin && vcard()) {
      // The card before's room is kept for the next one's texts.
      if (depth++ == 0) card ? card->clear() : void(card.emplace());
      if (depth > kMaxDepth) problem = "cards nested more than " + std::to_string(kMaxDepth) + " deep";
    } else if (known.role == Role::End && vcard() && depth > 0) {
      if (--depth == 0) {
        card->finish();
        sink(card->draft);
        ++reading.cards;
      }
    } else if (depth == 1) {
      card->take(p, known);
    }
  }
  void endLine(std::string_view physical, bool inPiece) {
    unfolder.line(physical, inPiece, card && card->version21,
                  [this](std::string_view l) { take(l); });
  }
  // The lines of `piece`: each whole one seen where it is, a piece's last (unended) one
  // kept in `line` for the next.
  void read(std::string_view piece) {
    while (!piece.empty() && problem.empty()) {
      if (afterCr && piece[0] == '\n') piece.remove_prefix(1);
      afterCr = false;
      const size_t end = lineEnd(piece);
      const std::string_view part = piece.substr(0, end);
      if (end == piece.size() || !line.empty()) {
        if (!lineCut) {
          line.append(part.substr(0, kMaxLine - std::min(kMaxLine, line.size())));
          lineCut = line.size() >= kMaxLine;
        }
        if (end == piece.size()) break;
      }
      afterCr = piece[end] == '\r';
      piece.remove_prefix(end + 1);
      if (line.empty()) {
        endLine(part.substr(0, kMaxLine), true);
      } else {
        endLine(line, false);
        line.clear();
        lineCut = false;
      }
    }
    unfolder.hold();  // the piece goes
  }
};

VCardReader::VCardReader(DraftSink sink) : state_(std::make_unique<State>(std::move(sink))) {}
VCardReader::~VCardReader() = default;

bool VCardReader::feed(std::string_view piece) {
  State& s = *state_;
  // A byte-order mark is dropped, even when it comes a byte at a time; bytes that only
  // begin one are text.
  while (!s.started && !piece.empty()) {
    if (piece[0] != kByteOrderMark[s.bomRead]) {
      s.started = true;
      s.read(kByteOrderMark.substr(0, s.bomRead));
      break;
    }
    piece.remove_prefix(1);
    s.started = ++s.bomRead == kByteOrderMark.size();
  }
  if (s.started) s.read(piece);
  return s.problem.empty();
}

VCardReading VCardReader::finish() {
  State& s = *state_;
  if (!s.started) {  // the text is the beginning of a byte-order mark, or nothing
    s.started = true;
    s.read(kByteOrderMark.substr(0, s.bomRead));
  }
  if (s.problem.empty()) {
    if (!s.line.empty()) s.endLine(s.line, false);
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
