#include "exchange/cardedit.h"

#include <algorithm>
#include <optional>

#include "exchange/contact.h"
#include "exchange/syncmerge.h"
#include "exchange/text.h"
#include "exchange/vcard.h"

namespace corvalin {
namespace {

constexpr size_t kFoldOctets = 75;

// One logical line of the text: where its physical lines lie, and its parts.
struct Line {
  size_t begin = 0, end = 0;  // the bytes of its physical lines, line ends included
  std::string head;           // before the colon: group, name and parameters
  std::string name;           // in capitals, without the group
  std::string value;          // after the colon, unfolded, as written
  int depth = 0;              // 1: a property of a card, not of a card inside it
};

struct Outline {
  std::vector<Line> lines;  // of the first card, BEGIN and END included
  std::optional<size_t> end;  // its END:VCARD
  int cards = 0;
  std::string lineEnd = "\r\n";
};

bool isVcard(const Line& line) { return asciiUpper(trimBlanks(line.value)) == "VCARD"; }

void splitLine(Line& line, std::string_view unfolded) {
  bool quoted = false;
  size_t colon = std::string_view::npos;
  for (size_t k = 0; k < unfolded.size() && colon == std::string_view::npos; ++k) {
    if (unfolded[k] == '"') quoted = !quoted;
    else if (unfolded[k] == ':' && !quoted) colon = k;
  }
  line.head = std::string(unfolded.substr(0, colon));
  line.value = colon == std::string_view::npos ? std::string() : std::string(unfolded.substr(colon + 1));
  const std::string_view bare = std::string_view(line.head).substr(0, line.head.find(';'));
  line.name = asciiUpper(trimBlanks(bare.substr(bare.rfind('.') + 1)));
}

// The logical lines of the first card, and how many cards the text holds.
Outline outline(std::string_view text) {
  Outline o;
  int depth = 0;
  bool firstDone = false;
  const auto take = [&](Line line) {
    const bool begin = line.name == "BEGIN" && isVcard(line);
    const bool end = line.name == "END" && isVcard(line) && depth > 0;
    if (begin && depth++ == 0) ++o.cards;
    line.depth = depth;
    if (end) --depth;
    if (firstDone || line.depth == 0) return;
    o.lines.push_back(std::move(line));
    if (end && depth == 0) {
      firstDone = true;
      o.end = o.lines.size() - 1;
    }
  };
  std::optional<Line> pending;
  std::string unfolded;
  for (size_t at = 0; at < text.size();) {
    const size_t newline = text.find('\n', at);
    const size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view physical = text.substr(at, next - at);
    if (at == 0 && physical.size() >= 2 && physical.substr(physical.size() - 2) != "\r\n")
      o.lineEnd = "\n";
    while (!physical.empty() && (physical.back() == '\n' || physical.back() == '\r')) physical.remove_suffix(1);
    if (pending && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
      unfolded += physical.substr(1);
      pending->end = next;
    } else {
      if (pending) {
        splitLine(*pending, unfolded);
        take(std::move(*pending));
      }
      pending = Line{at, next, {}, {}, {}, 0};
      unfolded = physical;
      if (unfolded.starts_with("\xEF\xBB\xBF")) unfolded.erase(0, 3);
    }
    at = next;
  }
  if (pending) {
    splitLine(*pending, unfolded);
    take(std::move(*pending));
  }
  return o;
}

std::string escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') out += {'\\', c};
    else if (c == '\n') out += "\\n";
    else out.push_back(c);
  }
  return out;
}

// Folded at 75 octets, never inside a UTF-8 sequence, each line ended as the card's are.
std::string folded(std::string_view line, const std::string& lineEnd) {
  std::string out;
  size_t limit = kFoldOctets;
  while (line.size() > limit) {
    size_t cut = limit;
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut)).append(lineEnd).append(" ");
    line.remove_prefix(cut);
    limit = kFoldOctets - 1;
  }
  return out.append(line).append(lineEnd);
}

// The components of a structured value, still escaped, split at unescaped semicolons.
std::vector<std::string> rawComponents(std::string_view v) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k] == '\\') ++k;
    else if (v[k] == ';') {
      out.emplace_back(v.substr(start, k - start));
      start = k + 1;
    }
  }
  out.emplace_back(v.substr(std::min(start, v.size())));
  return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t k = 0; k < parts.size(); ++k) out += (k == 0 ? "" : std::string(separator)) + parts[k];
  return out;
}

// The card being changed: lines replaced or removed by index, new ones before the END.
class Edit {
 public:
  explicit Edit(std::string_view card) : card_(card), o_(outline(card)), replaced_(o_.lines.size()) {}
  bool usable() const { return o_.end.has_value(); }

  // The first property `name` of the card, or none.
  std::optional<size_t> find(std::string_view name, bool preferred = false) const {
    std::optional<size_t> first;
    for (size_t k = 0; k < o_.lines.size(); ++k) {
      const Line& line = o_.lines[k];
      if (line.depth != 1 || line.name != name) continue;
      if (!first) first = k;
      if (preferred && asciiUpper(line.head).find("PREF") != std::string::npos) return k;
    }
    return first;
  }
  const Line& line(size_t k) const { return o_.lines[k]; }
  size_t size() const { return o_.lines.size(); }

  // Property `name` given `value` (escaped): at line `at` with its parameters, or added;
  // an empty value removes it.
  void set(std::optional<size_t> at, std::string_view name, const std::string& value,
           std::string_view addedParams = "") {
    if (value.empty()) {
      if (at) replaced_[*at] = std::string();
      return;
    }
    if (!at) {
      added_ += folded(std::string(name) + std::string(addedParams) + ":" + value, o_.lineEnd);
      return;
    }
    std::string head = o_.lines[*at].head;
    // The value is written as plain UTF-8: a 2.1 encoding or character set no longer holds.
    const std::string upper = asciiUpper(head);
    if (upper.find("ENCODING") != std::string::npos || upper.find("CHARSET") != std::string::npos ||
        upper.find("QUOTED-PRINTABLE") != std::string::npos)
      head = name;
    replaced_[*at] = folded(head + ":" + value, o_.lineEnd);
  }
  void remove(std::string_view name) {
    for (size_t k = 0; k < o_.lines.size(); ++k)
      if (o_.lines[k].depth == 1 && o_.lines[k].name == name) replaced_[k] = std::string();
  }

  std::string text() const {
    std::string out(card_.substr(0, o_.lines.front().begin));
    for (size_t k = 0; k < o_.lines.size(); ++k) {
      if (k == *o_.end) out += added_;
      const Line& line = o_.lines[k];
      out += replaced_[k] ? std::string_view(*replaced_[k]) : card_.substr(line.begin, line.end - line.begin);
    }
    out += card_.substr(o_.lines.back().end);
    return out;
  }
  const std::string& lineEnd() const { return o_.lineEnd; }

 private:
  std::string_view card_;
  Outline o_;
  std::vector<std::optional<std::string>> replaced_;
  std::string added_;
};

// N and FN as the export writes them: "Last, First" split at the first comma; any other
// name all in FN. N's prefix and suffix stay.
void setName(Edit& edit, const ContactRecord& r) {
  const std::string name = exchangeText(r, contactField(FieldId::Name));
  const size_t comma = name.find(',');
  const std::string last(trimBlanks(std::string_view(name).substr(0, comma)));
  const std::string first(comma == std::string::npos ? "" : trimBlanks(std::string_view(name).substr(comma + 1)));
  const bool split = !last.empty() && !first.empty();
  const std::optional<size_t> n = edit.find("N");
  std::vector<std::string> parts = n ? rawComponents(edit.line(*n).value) : std::vector<std::string>();
  parts.resize(std::max<size_t>(parts.size(), 5));
  parts[0] = split ? escape(last) : "";
  parts[1] = split ? escape(first) : "";
  parts[2] = "";
  edit.set(n, "N", joined(parts, ";"));
  const std::string fn = split ? first + " " + last : name;
  // FN is required: a card whose name was emptied keeps an empty one.
  if (const std::optional<size_t> at = edit.find("FN"); at || !fn.empty())
    edit.set(at, "FN", fn.empty() ? std::string(" ") : escape(fn));
}

// The components of the first ADR that the fields in `fields` make up.
void setAddress(Edit& edit, const ContactRecord& r, const FieldSet& fields) {
  const std::optional<size_t> at = edit.find("ADR");
  std::vector<std::string> parts = at ? rawComponents(edit.line(*at).value) : std::vector<std::string>();
  parts.resize(std::max<size_t>(parts.size(), 7));
  for (const ContactField& field : kContactFields) {
    if (field.role != ExchangeRole::Component || !fields.test(size_t(field.id))) continue;
    for (size_t k = field.firstComponent; k < field.lastComponent; ++k) parts[k] = "";
    parts[field.lastComponent - 1] = escape(exchangeText(r, field));
  }
  const bool blank = std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
  edit.set(at, "ADR", blank ? std::string() : joined(parts, ";"));
}

// The card's own number keeps its parameters; a tel: URI stays one.
void setPhone(Edit& edit, const ContactRecord& r) {
  const std::optional<size_t> at = edit.find("TEL", true);
  std::string value = escape(exchangeText(r, contactField(FieldId::Phone)));
  const std::string digits = digitsOf(value);
  if (at && asciiUpper(trimBlanks(edit.line(*at).value).substr(0, 4)) == "TEL:" && digits.size() == 10)
    value = "tel:+1-" + digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6);
  const bool company = !trimPadding(fieldText(r.company)).empty();
  edit.set(at, "TEL", value, company ? ";TYPE=WORK,VOICE" : ";TYPE=HOME,VOICE");
}

// A label whose line is a property of its own (an e-mail, a further number, a title),
// not a part of N or ADR, nor a whole second address.
bool ownProperty(const RemarkLabel& label) {
  return label.property != "N" && label.property != "ADR" && label.type != "extension";
}

// A property of the card that the import turns into one labelled remark line, with that
// line as the record holds it: what an edit of the line in Corvalin is written back to.
struct LabelledProperty {
  size_t at;
  std::string line;
};

// The line that property `line` alone gives, read as in a card of this program's (where
// a number is a further one unless it is marked preferred); empty unless it gives one
// labelled line of its own.
std::string labelledLineOf(std::string_view card, const Line& line, std::string_view version) {
  std::string alone = "BEGIN:VCARD\r\nVERSION:" + std::string(version) + "\r\nPRODID:" +
                      std::string(kVCardProductId) + "\r\n";
  alone.append(card.substr(line.begin, line.end - line.begin));
  if (!alone.ends_with('\n')) alone += "\r\n";
  alone += "END:VCARD\r\n";
  const ContactRecord record = compactRemarks(cardRecord(alone));
  std::string text;
  for (const ContactField& field : kContactFields) {
    if (field.role != ExchangeRole::Line || trimPadding(storedText(record, field)).empty()) continue;
    if (!text.empty()) return {};  // wrapped onto more than one line
    text = exchangeText(record, field);
  }
  const std::optional<LabelledRemark> labelled = labelledRemark(text);
  return labelled && ownProperty(*labelled->label) && labelled->label->property == line.name ? text
                                                                                             : std::string();
}

std::vector<LabelledProperty> labelledProperties(const Edit& edit, std::string_view card) {
  std::string version = "3.0";
  if (const std::optional<size_t> at = edit.find("VERSION")) version = trimBlanks(edit.line(*at).value);
  const std::optional<size_t> ownNumber = edit.find("TEL", true);
  std::vector<LabelledProperty> out;
  for (size_t k = 0; edit.usable() && k < edit.size(); ++k) {
    const Line& line = edit.line(k);
    if (line.depth != 1 || k == ownNumber ||
        std::none_of(std::begin(kRemarkLabels), std::end(kRemarkLabels),
                     [&](const RemarkLabel& label) { return ownProperty(label) && label.property == line.name; }))
      continue;
    if (std::string text = labelledLineOf(card, line, version); !text.empty()) out.push_back({k, std::move(text)});
  }
  return out;
}

// Property `at` given the value of a labelled line; a tel: URI stays one.
void setLabelledValue(Edit& edit, size_t at, std::string_view value) {
  const Line& line = edit.line(at);
  std::string written = escape(value);
  if (line.name == "TEL" && asciiUpper(trimBlanks(line.value).substr(0, 4)) == "TEL:")
    written = "tel:" + std::string(value.starts_with('+') ? "+" : "") + digitsOf(value);
  edit.set(at, line.name, written);
}

// The remark lines written back. A property the card gives a labelled line by (an
// e-mail, a further number) stays where its line is still there, takes the new value
// where only its value was changed in Corvalin, and goes where the line was removed; a
// labelled line added in Corvalin becomes its property. The lines that the card's other
// properties give (a prefix, a country, a second address) stay theirs; the rest go into
// the first NOTE, and other NOTEs go, their lines being in it.
void setNote(Edit& edit, std::string_view card, const ContactRecord& r) {
  std::vector<std::string> lines;
  const ContactRecord compact = compactRemarks(r);
  for (const ContactField& field : kContactFields)
    if (field.role == ExchangeRole::Line && !trimPadding(storedText(compact, field)).empty())
      lines.push_back(exchangeText(compact, field));
  std::vector<bool> taken(lines.size());
  const auto take = [&](std::string_view text) {
    for (size_t k = 0; k < lines.size(); ++k)
      if (!taken[k] && lines[k] == text) {
        taken[k] = true;
        return true;
      }
    return false;
  };
  const std::vector<LabelledProperty> properties = labelledProperties(edit, card);
  std::vector<const LabelledProperty*> lost;
  for (const LabelledProperty& p : properties)
    if (!take(p.line)) lost.push_back(&p);
  Edit others(card);
  others.remove("NOTE");
  for (const LabelledProperty& p : properties) others.set(p.at, others.line(p.at).name, std::string());
  const ContactRecord given = compactRemarks(cardRecord(others.text()));
  for (const ContactField& field : kContactFields)
    if (field.role == ExchangeRole::Line && !trimPadding(storedText(given, field)).empty())
      take(exchangeText(given, field));
  for (const LabelledProperty* p : lost) {
    const RemarkLabel* label = labelledRemark(p->line)->label;
    std::optional<LabelledRemark> now;
    size_t k = 0;
    while (k < lines.size() && (taken[k] || !(now = labelledRemark(lines[k])) || now->label != label)) ++k;
    if (k == lines.size()) {
      edit.set(p->at, edit.line(p->at).name, std::string());
      continue;
    }
    taken[k] = true;
    setLabelledValue(edit, p->at, now->value);
  }
  std::string note;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (taken[k]) continue;
    if (const std::optional<LabelledRemark> labelled = labelledRemark(lines[k]);
        labelled && ownProperty(*labelled->label)) {
      const RemarkLabel& label = *labelled->label;
      edit.set(std::nullopt, label.property, escape(labelled->value),
               label.type.empty() ? std::string() : ";TYPE=" + std::string(label.type));
      continue;
    }
    note += (note.empty() ? "" : "\n") + lines[k];
  }
  const std::optional<size_t> at = edit.find("NOTE");
  edit.remove("NOTE");
  edit.set(at, "NOTE", escape(note));
}

}  // namespace

CardOutline outlineOf(std::string_view text) {
  const Outline o = outline(text);
  CardOutline out{o.cards, {}};
  for (const Line& line : o.lines)
    if (line.depth == 1 && line.name == "UID") {
      out.uid = std::string(trimBlanks(line.value));
      break;
    }
  return out;
}

std::string editCard(std::string_view card, const ContactRecord& r, const FieldSet& fields) {
  Edit edit(card);
  if (!edit.usable() || fields.none()) return std::string(card);
  bool address = false, note = false;
  for (const ContactField& field : kContactFields) {
    if (!fields.test(size_t(field.id))) continue;
    switch (field.role) {
      case ExchangeRole::Name: setName(edit, r); break;
      case ExchangeRole::Text: case ExchangeRole::Structured:
        edit.set(edit.find(field.vcardProperty), field.vcardProperty, escape(exchangeText(r, field)));
        break;
      case ExchangeRole::Component: address = true; break;
      case ExchangeRole::Phone: setPhone(edit, r); break;
      case ExchangeRole::Line: note = true; break;
    }
  }
  if (address) setAddress(edit, r, fields);
  if (note) setNote(edit, card, r);
  return edit.text();
}

std::string cardWithUid(std::string_view card, std::string_view uid) {
  const Outline o = outline(card);
  if (!o.end) return std::string(card);
  size_t after = o.lines.front().end;
  for (const Line& line : o.lines)
    if (line.depth == 1 && line.name == "VERSION") after = line.end;
  return std::string(card.substr(0, after)) + folded("UID:" + std::string(uid), o.lineEnd) +
         std::string(card.substr(after));
}

ContactRecord cardRecord(std::string_view card) {
  std::optional<ContactRecord> record;
  ImportCounts counts;
  readVCards(card, [&](const ContactDraft& draft) {
    if (!record) record = recordFromDraft(draft, counts);
  });
  return record.value_or(blankContact());
}

}  // namespace corvalin
