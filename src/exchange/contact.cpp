#include "exchange/contact.h"

#include <algorithm>
#include <optional>

#include "contacts/recordtext.h"
#include "exchange/phones.h"
#include "platform/cp437.h"

namespace corvalin {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Converts, drops the trailing blanks, and cuts to the field's width (counted).
void storeText(ContactRecord& r, const ContactField& field, std::string_view utf8,
               ImportCounts& counts) {
  std::string text(trimPadding(utf8ToCp437(utf8, counts)));
  if (text.size() > field.width) {
    ++counts.fieldsCut;
    text.resize(field.width);
  }
  setStoredText(r, field, text);
}

// The stored Phone behind its shown form "(212) 555-0199", blanks kept in place, so a
// partly typed phone comes back as it was.
std::optional<std::string> shownPhone(std::string_view text) {
  if (text.size() < 10 || text.size() > 14) return std::nullopt;
  std::string t(text);
  t.resize(14, ' ');
  if (t[0] != '(' || t[4] != ')' || t[5] != ' ' || t[9] != '-') return std::nullopt;
  const std::string stored = t.substr(1, 3) + t.substr(6, 3) + t.substr(10, 4);
  if (!std::all_of(stored.begin(), stored.end(), [](char c) { return c == ' ' || isDigit(c); }))
    return std::nullopt;
  return stored;
}

// The number part of a phone text: "tel:" dropped, and what follows its first letter,
// ';' or ',' (an extension, a pause) left out: what a number the library cannot read
// still gives to the dial string.
std::string_view numberPart(std::string_view text) {
  text = trimBlanks(text);
  if (text.size() >= 4 && asciiUpper(text.substr(0, 4)) == "TEL:") text.remove_prefix(4);
  return text.substr(0, text.find_first_of(";,abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

const RemarkLabel& labelNamed(std::string_view name) {
  for (const RemarkLabel& label : kRemarkLabels)
    if (label.label == name) return label;
  return kRemarkLabels[1];
}

// A further number as a labelled line: "Cell: 212 555 0100", "Tel: ..." without a label.
LabelledLine remarkFor(const DraftPhone& phone) {
  for (const RemarkLabel& label : kRemarkLabels)
    if (label.property == "TEL" && label.label == phone.label) return {&label, phone.number};
  return {&labelNamed("Tel"), phone.number};
}

// The contact's own number: Phone when North American, else the dial string as a North
// American modem dials it, else (the dial string taken) a labelled line, as is an
// extension. Lines for the remarks go to `lines`.
void storePhone(ContactRecord& r, const DraftPhone& phone, std::vector<LabelledLine>& lines,
                ImportCounts& counts) {
  if (const auto stored = shownPhone(trimBlanks(phone.number))) {
    setField(r.phone, *stored);
    return;
  }
  const ParsedPhone parsed = parsePhone(phone.number);
  // A number the library cannot read is dialled as its digits, if it has any.
  const std::string digits = parsed.kind == ParsedPhone::Kind::None ? digitsOf(numberPart(phone.number))
                                                                   : parsed.digits;
  if (parsed.kind == ParsedPhone::Kind::NorthAmerican) {
    setField(r.phone, digits);
  } else if (digits.empty()) {
    ++counts.fieldsCut;
    return;
  } else if (const std::string dial(trimPadding(fieldText(r.customDial))); dial == digits) {
    // The card's own dial string is this number (as this program's cards carry both).
  } else if (!dial.empty()) {
    lines.push_back(remarkFor(phone));
    return;
  } else {
    if (digits.size() > sizeof r.customDial) ++counts.fieldsCut;
    setField(r.customDial, digits);
  }
  if (!parsed.extension.empty()) lines.push_back({&labelNamed("Extension"), parsed.extension});
}

// A US zip: up to five digits, or five, a hyphen or blank or nothing, and up to four.
bool isUsZip(std::string_view text) {
  const size_t lead = std::min(text.find_first_not_of("0123456789"), text.size());
  if (lead == text.size()) return lead <= 9;
  if (lead != 5 || (text[5] != '-' && text[5] != ' ')) return false;
  const std::string_view rest = text.substr(6);
  return !rest.empty() && rest.size() <= 4 && digitsOf(rest).size() == rest.size();
}

// Five digits and the four-digit extension; false for a postal code of another form.
bool storeZip(ContactRecord& r, const ContactField& field, std::string_view text) {
  if (!isUsZip(text)) return false;
  const std::string d = digitsOf(text);
  std::string zip = d.substr(0, 5);
  zip.resize(5, ' ');
  setStoredText(r, field, zip + d.substr(std::min<size_t>(d.size(), 5)));
  return true;
}

void storeYesNo(ContactRecord& r, const ContactField& field, std::string_view text,
                ImportCounts& counts) {
  const std::string v = asciiUpper(trimBlanks(text));
  if (v == "Y" || v == "YES") setStoredText(r, field, "Y");
  else if (v == "N" || v == "NO") setStoredText(r, field, "N");
  else if (!v.empty()) ++counts.fieldsCut;
}

constexpr size_t kRemarkWidth = sizeof(ContactRecord::remarks[0]);

// A line (code page 437) in pieces of at most the remark's width, broken after a blank
// where it has one in reach and inside a word only where it has none.
void wrapInto(std::vector<std::string>& out, std::string_view line) {
  while (line.size() > kRemarkWidth) {
    size_t cut = line.substr(0, kRemarkWidth + 1).rfind(' ');
    if (cut == std::string_view::npos || cut == 0) cut = kRemarkWidth;
    out.emplace_back(trimPadding(line.substr(0, cut)));
    line = line.substr(cut);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  }
  out.emplace_back(line);
}

struct RemarkLine {
  std::string text;  // code page 437
  std::string property;
};

// What the summary names a lost labelled line by: its property, and the component.
std::string notKeptName(const RemarkLabel& label) {
  const bool component = label.type.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos;
  return std::string(label.property) + (component ? " " + std::string(label.type) : "");
}

// The remark lines in order: the draft's own, wrapped, then the further numbers and the
// labelled lines in the lines left free. A line left over that is not blank is a cut,
// counted also by the property it came from.
void storeRemarks(ContactRecord& r, const std::vector<std::string>& remarks,
                  const std::vector<LabelledLine>& labelled, ImportCounts& counts) {
  std::vector<RemarkLine> lines;
  for (const std::string& remark : remarks) {
    std::vector<std::string> pieces;
    wrapInto(pieces, trimPadding(utf8ToCp437(remark, counts)));
    for (std::string& piece : pieces) lines.push_back({std::move(piece), "NOTE"});
  }
  while (!lines.empty() && lines.back().text.empty()) lines.pop_back();
  for (const LabelledLine& line : labelled) {
    std::string text(trimPadding(utf8ToCp437(std::string(line.label->label) + ": " + line.value, counts)));
    if (text.size() > kRemarkWidth) {
      ++counts.fieldsCut;
      text.resize(kRemarkWidth);
    }
    lines.push_back({std::move(text), notKeptName(*line.label)});
  }
  size_t next = 0;
  for (const ContactField& field : kContactFields)
    if (field.role == ExchangeRole::Line && next < lines.size()) setStoredText(r, field, lines[next++].text);
  bool overflow = false;
  for (; next < lines.size(); ++next) {
    if (lines[next].text.empty()) continue;
    overflow = true;
    ++counts.notKept[lines[next].property];
  }
  if (overflow) ++counts.fieldsCut;
}

// A postal code the Zip cannot hold stays with the city rather than being lost.
std::string cityWithPostalCode(const ContactDraft& draft, bool zipStored) {
  const std::string& city = draft[FieldId::City];
  if (zipStored) return city;
  const std::string_view zip = trimBlanks(draft[FieldId::Zip]);
  return city + (trimBlanks(city).empty() ? "" : " ") + std::string(zip);
}

}  // namespace

const RemarkLabel* remarkLabelOf(std::string_view property, const std::vector<std::string>& types) {
  const RemarkLabel* plain = nullptr;
  for (const RemarkLabel& label : kRemarkLabels) {
    if (label.property != property) continue;
    if (label.type.empty() && plain == nullptr) plain = &label;
    for (const std::string& type : types)
      if (!label.type.empty() && type == label.type) return &label;
  }
  return plain;
}

void appendFieldUtf8(std::string& out, std::string_view field) {
  field = trimPadding(field);
  // Most text is printable ASCII, the same in both (the code page's control range is
  // pictures: ☺, ♦ ...).
  if (std::all_of(field.begin(), field.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    out.append(field);
    return;
  }
  for (const char c : field) vpc::appendUtf8(out, vpc::cp437ToUnicode(static_cast<uint8_t>(c)));
}

std::string fieldUtf8(std::string_view field) {
  std::string out;
  appendFieldUtf8(out, field);
  return out;
}

void appendExchangeText(std::string& out, const ContactRecord& r, const ContactField& field) {
  const std::string_view stored = storedText(r, field);
  switch (field.kind) {
    case FieldKind::Phone:
      if (!trimPadding(stored).empty()) appendFieldUtf8(out, formatPhone(stored));
      return;
    case FieldKind::Zip: {
      const std::string_view extension = trimPadding(stored.substr(5, 4));
      appendFieldUtf8(out, stored.substr(0, 5));
      if (!extension.empty()) out.push_back('-'), appendFieldUtf8(out, extension);
      return;
    }
    case FieldKind::Text: case FieldKind::Capitals: case FieldKind::YesNo: break;
  }
  appendFieldUtf8(out, stored);
}

std::string exchangeText(const ContactRecord& r, const ContactField& field) {
  std::string out;
  appendExchangeText(out, r, field);
  return out;
}

std::string digitsOf(std::string_view text) {
  std::string d;
  for (char c : text)
    if (isDigit(c)) d.push_back(c);
  return d;
}

void ContactDraft::clear() {
  for (std::string& field : fields) field.clear();
  phones.clear();
  firstPhoneIsOwn = true;
  remarks.clear();
  labelled.clear();
  unkept.clear();
  uid.clear();
}

ContactRecord recordFromDraft(const ContactDraft& draft, ImportCounts& counts) {
  ContactRecord r = blankContact();
  const bool zipStored = storeZip(r, contactField(FieldId::Zip), trimBlanks(draft[FieldId::Zip]));
  const std::string city = cityWithPostalCode(draft, zipStored);
  for (const ContactField& field : kContactFields) {
    // The phone and the remark lines come as lists, stored below.
    if (field.role == ExchangeRole::Phone || field.role == ExchangeRole::Line) continue;
    const std::string& text = field.id == FieldId::City ? city : draft[field.id];
    switch (field.kind) {
      case FieldKind::Text: storeText(r, field, text, counts); break;
      case FieldKind::Capitals: storeText(r, field, asciiUpper(trimBlanks(text)), counts); break;
      case FieldKind::YesNo: storeYesNo(r, field, text, counts); break;
      case FieldKind::Zip: case FieldKind::Phone: break;  // the zip above, the phone below
    }
  }
  std::vector<LabelledLine> labelled;
  for (size_t k = 0; k < draft.phones.size(); ++k) {
    if (k == 0 && draft.firstPhoneIsOwn) {
      storePhone(r, draft.phones[0], labelled, counts);
    } else {
      labelled.push_back(remarkFor(draft.phones[k]));
    }
  }
  labelled.insert(labelled.end(), draft.labelled.begin(), draft.labelled.end());
  // Numbers first, as the card gave them, then the others as the label table lists them.
  const auto rank = [](const LabelledLine& line) {
    return line.label->property == "TEL" ? std::ptrdiff_t(-1) : line.label - kRemarkLabels;
  };
  std::stable_sort(labelled.begin(), labelled.end(),
                   [&](const LabelledLine& a, const LabelledLine& b) { return rank(a) < rank(b); });
  storeRemarks(r, draft.remarks, labelled, counts);
  for (const std::string& property : draft.unkept) ++counts.notKept[property];
  return r;
}

bool isBlankContact(const ContactRecord& record) {
  const char* bytes = reinterpret_cast<const char*>(&record);
  return std::all_of(bytes, bytes + sizeof record, [](char c) { return c == ' '; });
}

}  // namespace corvalin
