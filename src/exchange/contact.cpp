#include "exchange/contact.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "contacts/recordtext.h"
#include "exchange/phones.h"
#include "platform/cp437.h"

namespace corvalin {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Converts, drops the trailing blanks, and cuts to the field's width (counted), right in
// the record.
void storeText(ContactRecord& r, const ContactField& field, std::string_view utf8,
               ImportCounts& counts) {
  char* stored = reinterpret_cast<char*>(&r) + field.offset;
  if (utf8ToCp437Field(stored, field.width, utf8, counts) > field.width) ++counts.fieldsCut;
}

// The stored Phone behind its shown form "(212) 555-0199", blanks kept in place, so a
// partly typed phone comes back as it was: its ten places into `stored`.
bool shownPhone(std::string_view text, std::array<char, 10>& stored) {
  if (text.size() < 10 || text.size() > 14) return false;
  const auto at = [&](size_t k) { return k < text.size() ? text[k] : ' '; };
  if (at(0) != '(' || at(4) != ')' || at(5) != ' ' || at(9) != '-') return false;
  static constexpr size_t kPlaces[10] = {1, 2, 3, 6, 7, 8, 10, 11, 12, 13};
  for (size_t k = 0; k < stored.size(); ++k) {
    stored[k] = at(kPlaces[k]);
    if (stored[k] != ' ' && !isDigit(stored[k])) return false;
  }
  return true;
}

// The number part of a phone text: "tel:" dropped, and what follows its first letter,
// ';' or ',' (an extension, a pause) left out: what a number the library cannot read
// still gives to the dial string.
std::string_view numberPart(std::string_view text) {
  text = trimBlanks(text);
  if (text.size() >= 4 && equalsNoCase(text.substr(0, 4), "TEL:")) text.remove_prefix(4);
  return text.substr(0, text.find_first_of(";,abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

// A remark line to be: its label and its value (UTF-8), which the draft or the buffers
// below hold.
struct PendingLine {
  const RemarkLabel* label;
  std::string_view value;
};

// The label of a further number's line: "Cell: 212 555 0100", "Tel: ..." without one.
const RemarkLabel* labelOfNumber(const DraftPhone& phone) {
  for (const RemarkLabel& label : kRemarkLabels)
    if (label.property == "TEL" && label.label == phone.label) return &label;
  return remarkLabelNamed("Tel");
}

// The contact's own number: Phone when North American, else the dial string as a North
// American modem dials it, else (the dial string taken) a labelled line, as is an
// extension, kept in `extension`. Lines for the remarks go to `lines`.
void storePhone(ContactRecord& r, const DraftPhone& phone, std::vector<PendingLine>& lines,
                std::string& extension, ImportCounts& counts) {
  if (std::array<char, 10> stored; shownPhone(trimBlanks(phone.number), stored)) {
    setField(r.phone, std::string_view(stored.data(), stored.size()));
    return;
  }
  ParsedPhone parsed = parsePhone(phone.number);
  // A number the library cannot read is dialled as its digits, if it has any.
  const std::string digits = parsed.kind == ParsedPhone::Kind::None ? digitsOf(numberPart(phone.number))
                                                                   : parsed.digits;
  if (parsed.kind == ParsedPhone::Kind::NorthAmerican) {
    setField(r.phone, digits);
  } else if (digits.empty()) {
    ++counts.fieldsCut;
    return;
  } else if (const std::string_view dial = trimPadding({r.customDial, sizeof r.customDial}); dial == digits) {
    // The card's own dial string is this number (as this program's cards carry both).
  } else if (!dial.empty()) {
    lines.push_back({labelOfNumber(phone), phone.number});
    return;
  } else {
    if (digits.size() > sizeof r.customDial) ++counts.fieldsCut;
    setField(r.customDial, digits);
  }
  extension = std::move(parsed.extension);
  if (!extension.empty()) lines.push_back({remarkLabelNamed("Extension"), extension});
}

// A US zip: up to five digits, or five, a hyphen or blank or nothing, and up to four.
bool isUsZip(std::string_view text) {
  size_t lead = 0;
  while (lead < text.size() && isDigit(text[lead])) ++lead;
  if (lead == text.size()) return lead <= 9;
  if (lead != 5 || (text[5] != '-' && text[5] != ' ')) return false;
  const std::string_view rest = text.substr(6);
  return !rest.empty() && rest.size() <= 4 && std::all_of(rest.begin(), rest.end(), isDigit);
}

// Five digits and the four-digit extension; false for a postal code of another form.
bool storeZip(ContactRecord& r, const ContactField& field, std::string_view text) {
  if (!isUsZip(text)) return false;
  std::array<char, 9> digits{};  // a US zip has at most nine
  size_t count = 0;
  for (const char c : text)
    if (isDigit(c) && count < digits.size()) digits[count++] = c;
  std::array<char, 9> zip{};
  for (size_t k = 0; k < 5; ++k) zip[k] = k < count ? digits[k] : ' ';
  for (size_t k = 5; k < count; ++k) zip[k] = digits[k];
  setStoredText(r, field, std::string_view(zip.data(), std::max<size_t>(count, 5)));
  return true;
}

void storeYesNo(ContactRecord& r, const ContactField& field, std::string_view text,
                ImportCounts& counts) {
  const std::string_view v = trimBlanks(text);
  if (equalsNoCase(v, "Y") || equalsNoCase(v, "YES")) setStoredText(r, field, "Y");
  else if (equalsNoCase(v, "N") || equalsNoCase(v, "NO")) setStoredText(r, field, "N");
  else if (!v.empty()) ++counts.fieldsCut;
}

constexpr size_t kRemarkWidth = sizeof(ContactRecord::remarks[0]);

// A line (code page 437) in pieces of at most the remark's width, each to `put`, broken
// after a blank where it has one in reach and inside a word only where it has none.
template <typename Put>
void wrap(std::string_view line, Put&& put) {
  while (line.size() > kRemarkWidth) {
    size_t cut = line.substr(0, kRemarkWidth + 1).rfind(' ');
    if (cut == std::string_view::npos || cut == 0) cut = kRemarkWidth;
    put(trimPadding(line.substr(0, cut)));
    line = line.substr(cut);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  }
  put(line);
}

// What the summary names a lost labelled line by: its property, and the component.
std::string notKeptName(const RemarkLabel& label) {
  const bool component = label.type.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos;
  return std::string(label.property) + (component ? " " + std::string(label.type) : "");
}

// The remark lines in order, each into the record's next remark as it comes: the
// draft's own, wrapped (blank ones at their end left out), then the further numbers and
// the labelled lines in the lines left free. A line left over that is not blank is a
// cut, counted also by the property it came from.
class RemarkFiller {
 public:
  RemarkFiller(ContactRecord& r, ImportCounts& counts) : record_(r), counts_(counts) {}

  // A piece of a remark of the draft's, in the code page.
  void notePiece(std::string_view text) {
    if (text.empty()) {
      ++blanks_;  // placed only if a line that is not blank follows
      return;
    }
    placed_ = std::min(placed_ + blanks_, kLines);
    blanks_ = 0;
    place(text, nullptr);
  }
  // A labelled line, in the code page, its label before it.
  void labelled(std::string_view text, const RemarkLabel& label) {
    blanks_ = 0;
    if (text.size() > kRemarkWidth) {
      ++counts_.fieldsCut;
      text = text.substr(0, kRemarkWidth);
    }
    place(text, &label);
  }
  void finish() {
    if (overflow_) ++counts_.fieldsCut;
  }

 private:
  static constexpr size_t kLines = std::extent_v<decltype(ContactRecord::remarks)>;
  // `label` is none for a line of the note.
  void place(std::string_view text, const RemarkLabel* label) {
    if (placed_ < kLines) {
      setField(record_.remarks[placed_++], text);
      return;
    }
    if (text.empty()) return;
    overflow_ = true;
    ++counts_.notKept[label ? notKeptName(*label) : std::string("NOTE")];
  }
  ContactRecord& record_;
  ImportCounts& counts_;
  size_t placed_ = 0, blanks_ = 0;
  bool overflow_ = false;
};

// The buffers a record is made in, kept from one contact to the next.
struct Scratch {
  std::string text;       // a field's text made up: the city with a postal code, the state
  std::string line;       // a remark line in the code page
  std::string extension;  // of the contact's own number
  std::vector<PendingLine> labelled;
};

// The remark lines: the draft's remarks, then the further numbers first, as the card
// gave them, and the other labelled lines as the label table lists them.
void storeRemarks(ContactRecord& r, const ContactDraft& draft, Scratch& scratch,
                  ImportCounts& counts) {
  RemarkFiller filler(r, counts);
  for (const std::string& remark : draft.remarks) {
    scratch.line.clear();
    appendUtf8ToCp437(scratch.line, remark, counts);
    wrap(trimPadding(scratch.line), [&](std::string_view piece) { filler.notePiece(piece); });
  }
  const auto place = [&](const PendingLine& line) {
    scratch.line.assign(line.label->label).append(": ");
    appendUtf8ToCp437(scratch.line, line.value, counts);
    filler.labelled(trimPadding(scratch.line), *line.label);
  };
  for (const PendingLine& line : scratch.labelled)
    if (line.label->property == "TEL") place(line);
  if (!scratch.labelled.empty())
    for (const RemarkLabel& label : kRemarkLabels)
      if (label.property != "TEL")
        for (const PendingLine& line : scratch.labelled)
          if (line.label == &label) place(line);
  filler.finish();
}

}  // namespace

const RemarkLabel* remarkLabelNamed(std::string_view name) {
  for (const RemarkLabel& label : kRemarkLabels)
    if (label.label == name) return &label;
  return nullptr;
}

const RemarkLabel* remarkLabelOf(std::string_view property,
                                 const std::vector<std::string_view>& types) {
  const RemarkLabel* plain = nullptr;
  for (const RemarkLabel& label : kRemarkLabels) {
    if (label.property != property) continue;
    if (label.type.empty() && plain == nullptr) plain = &label;
    for (const std::string_view type : types)
      if (!label.type.empty() && equalsNoCase(type, label.type)) return &label;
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
  thread_local Scratch scratch;
  ContactRecord r = blankContact();
  const bool zipStored = storeZip(r, contactField(FieldId::Zip), trimBlanks(draft[FieldId::Zip]));
  for (const ContactField& field : kContactFields) {
    // The phone and the remark lines come as lists, stored below.
    if (field.role == ExchangeRole::Phone || field.role == ExchangeRole::Line) continue;
    std::string_view text = draft[field.id];
    if (field.id == FieldId::City && !zipStored) {
      // A postal code the Zip cannot hold stays with the city rather than being lost.
      scratch.text.assign(text);
      if (!trimBlanks(text).empty()) scratch.text += ' ';
      text = scratch.text.append(trimBlanks(draft[FieldId::Zip]));
    }
    switch (field.kind) {
      case FieldKind::Text: storeText(r, field, text, counts); break;
      case FieldKind::Capitals:
        scratch.text.assign(trimBlanks(text));
        for (char& c : scratch.text)
          if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        storeText(r, field, scratch.text, counts);
        break;
      case FieldKind::YesNo: storeYesNo(r, field, text, counts); break;
      case FieldKind::Zip: case FieldKind::Phone: break;  // the zip above, the phone below
    }
  }
  scratch.labelled.clear();
  for (size_t k = 0; k < draft.phones.size(); ++k) {
    const DraftPhone& phone = draft.phones[k];
    if (k == 0 && draft.firstPhoneIsOwn) storePhone(r, phone, scratch.labelled, scratch.extension, counts);
    else scratch.labelled.push_back({labelOfNumber(phone), phone.number});
  }
  for (const LabelledLine& line : draft.labelled)
    scratch.labelled.push_back({line.label, line.value});
  storeRemarks(r, draft, scratch, counts);
  for (const std::string& property : draft.unkept) ++counts.notKept[property];
  return r;
}

bool isBlankContact(const ContactRecord& record) {
  const char* bytes = reinterpret_cast<const char*>(&record);
  return std::all_of(bytes, bytes + sizeof record, [](char c) { return c == ' '; });
}

}  // namespace corvalin
