// A contact as an exchange file gives it, and the rules that fit it into a record the
// way the record form would have stored it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "contacts/fields.h"
#include "contacts/records.h"
#include "exchange/text.h"

namespace corvalin {

struct DraftPhone {
  std::string number;  // as written: "+1 (212) 555-0199", "tel:+44-20-7946-0958"
  std::string label;   // "Cell", "Home" ...; empty when the file gives none
};

// What a record has no field for, kept as a labelled remark line ("E-mail: ann@x.org",
// "Work: (212) 555-0100"); the export turns such a line back into its property, so a
// card survives a trip through the directory. One row a label.
struct RemarkLabel {
  std::string_view label;     // before ": " on the remark line
  std::string_view property;  // the vCard property
  std::string_view type;      // its TYPE, or the component it is of N or ADR
};
inline constexpr RemarkLabel kRemarkLabels[] = {
    {"E-mail", "EMAIL", ""},         {"Tel", "TEL", ""},
    {"Home", "TEL", "HOME"},         {"Work", "TEL", "WORK"},
    {"Cell", "TEL", "CELL"},         {"Fax", "TEL", "FAX"},
    {"Pager", "TEL", "PAGER"},       {"Car", "TEL", "CAR"},
    {"Msg", "TEL", "MSG"},           {"Video", "TEL", "VIDEO"},
    {"Text", "TEL", "TEXT"},         {"Main", "TEL", "MAIN"},
    {"Extension", "TEL", "extension"},  // of the contact's own number
    {"Nickname", "NICKNAME", ""},    {"Birthday", "BDAY", ""},
    {"Anniversary", "ANNIVERSARY", ""}, {"Title", "TITLE", ""},
    {"Role", "ROLE", ""},            {"Web", "URL", ""},
    {"Categories", "CATEGORIES", ""},
    {"Prefix", "N", "prefix"},       {"Suffix", "N", "suffix"},
    {"Country", "ADR", "country"},
    {"Address", "ADR", ""},          {"Home address", "ADR", "HOME"},
    {"Work address", "ADR", "WORK"},
};

// The row of the label `label` ("E-mail"), or none.
const RemarkLabel* remarkLabelNamed(std::string_view label);
// The row of `property` (and, for TEL and ADR, the first of `types`, in any letter case,
// that has one).
const RemarkLabel* remarkLabelOf(std::string_view property,
                                 const std::vector<std::string_view>& types);

struct LabelledLine {
  const RemarkLabel* label;
  std::string value;  // UTF-8
};

// UTF-8 texts (a byte that is not UTF-8 counts as Windows-1252), not yet cut to width.
struct ContactDraft {
  // By field (kContactFields); the Phone and the remark lines come as the lists below
  // and stay empty here.
  std::array<std::string, kContactFieldCount> fields;
  std::vector<DraftPhone> phones;   // the first is the contact's; the others are remarks
  bool firstPhoneIsOwn = true;      // false: every number is a further one (a card of this
                                    // program's whose contact had no phone of its own)
  std::vector<std::string> remarks;  // lines 1, 2 ... (blank lines keep their place); a
                                     // line longer than a remark wraps onto the next
  std::vector<LabelledLine> labelled;  // after the remarks, in the free lines
  std::vector<std::string> unkept;     // properties read that nothing can hold, by name
  std::string uid;                     // the card's own identity; empty when it has none

  std::string& operator[](FieldId id) { return fields[size_t(id)]; }
  const std::string& operator[](FieldId id) const { return fields[size_t(id)]; }
  // Empty again, each text keeping its room for the next contact read.
  void clear();
};

// Where a reader hands each contact as soon as it is read, so a large file is never
// held as drafts all at once.
using DraftSink = std::function<void(const ContactDraft&)>;

struct ImportCounts : TextCounts {
  int32_t fieldsCut = 0;  // fields longer than the record's width, or not storable there
  std::map<std::string, int32_t> notKept;  // by property: what no field or remark line held
};

// Phone as its ten North American digits, Zip as five digits and the extension, State
// in capitals, LD only Y, N or blank; a number that is not North American goes into
// the dial string as digits (into a remark when the dial string is taken); texts cut to
// the record's widths, each cut field counted. The remark lines take the draft's
// remarks, long ones wrapped at word boundaries, then its further numbers and labelled
// lines; what does not fit is counted by its property.
ContactRecord recordFromDraft(const ContactDraft& draft, ImportCounts& counts);

// True when every field is blank: nothing worth adding.
bool isBlankContact(const ContactRecord& record);

// A field without its padding, as UTF-8.
std::string fieldUtf8(std::string_view field);
// The same, appended to `out`, so a row or card is made without a string a field.
void appendFieldUtf8(std::string& out, std::string_view field);
// The field as CSV and vCard carry it, UTF-8 without padding: Phone through formatPhone
// ("(212) 555-0199", empty when blank), Zip as its five digits and, only when it has one,
// "-" and the extension ("62701-1234", "62701"), others as stored. Unlike the viewing
// screen's form, a Zip without an extension has no hyphen.
std::string exchangeText(const ContactRecord& record, const ContactField& field);
void appendExchangeText(std::string& out, const ContactRecord& record, const ContactField& field);

// The digits of a text, in order.
std::string digitsOf(std::string_view text);

}  // namespace corvalin
