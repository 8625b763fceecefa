// The contact's fields, listed once: where each sits in the record, how it is shown, and
// its names in the CSV header, in vCards and on the record form. The viewing screen, the
// CSV and vCard readers and writers and the record form's check all read this table, so
// a field taken into exchange, or shown another way, is one row here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "contacts/records.h"

namespace corvalin {

enum class FieldId : uint8_t {
  Name, Company, Address, City, State, Zip, Phone, Ld, CustomDial,
  Remark1, Remark2, Remark3, Remark4, Remark5, Remark6, Remark7,
};

// What a field holds, which decides how it is shown and how an import fits text into it.
enum class FieldKind : uint8_t {
  Text,      // free text
  Capitals,  // letters stored in capitals (the state)
  Zip,       // five digits, then the four-digit extension (position 6 blank if none)
  Phone,     // ten digits, then four blanks
  YesNo,     // "Y", "N" or blank
};

// How the exchange files carry the field: the shape of its vCard property. CSV gives
// every field a column of its own; an import takes the Phone and the remark lines as
// lists (further numbers and lines have their place in the remarks).
enum class ExchangeRole : uint8_t {
  Name,        // N and FN: "Last, First" split at the first comma
  Text,        // a property of one text value
  Structured,  // a property of components, read joined with ", " (ORG)
  Component,   // components [first, last) of a structured property (ADR)
  Phone,       // the first TEL, written in its shown form
  Line,        // a line of the NOTE, blank lines left out
};

struct ContactField {
  FieldId id;
  size_t offset, width;                   // in ContactRecord
  FieldKind kind;
  int16_t viewRow, viewCol;               // where the viewing screen shows it
  std::string_view csvName;               // its CSV header
  std::string_view vcardProperty;
  ExchangeRole role;
  uint8_t firstComponent, lastComponent;  // ExchangeRole::Component only
  std::string_view formName;              // its field name on the record form corv.Frm
};

inline constexpr size_t kContactFieldCount = 16;

// One row a field: id, place in the record, kind, place on the viewing screen, CSV name,
// vCard property, role and components, record form name.
#define CORVALIN_AT(member) offsetof(ContactRecord, member), sizeof(ContactRecord::member)
inline constexpr std::array<ContactField, kContactFieldCount> kContactFields = {{
    {FieldId::Name, CORVALIN_AT(name), FieldKind::Text, 5, 31, "Name",
     "N", ExchangeRole::Name, 0, 0, "Name"},
    {FieldId::Company, CORVALIN_AT(company), FieldKind::Text, 6, 31, "Company",
     "ORG", ExchangeRole::Structured, 0, 0, "Company"},
    // The street takes the PO box and extended address before it too.
    {FieldId::Address, CORVALIN_AT(address), FieldKind::Text, 7, 31, "Address",
     "ADR", ExchangeRole::Component, 0, 3, "Address"},
    {FieldId::City, CORVALIN_AT(city), FieldKind::Text, 8, 31, "City",
     "ADR", ExchangeRole::Component, 3, 4, "City"},
    {FieldId::State, CORVALIN_AT(state), FieldKind::Capitals, 9, 31, "State",
     "ADR", ExchangeRole::Component, 4, 5, "State"},
    {FieldId::Zip, CORVALIN_AT(zip), FieldKind::Zip, 9, 44, "Zip",
     "ADR", ExchangeRole::Component, 5, 6, "Zip"},
    {FieldId::Phone, CORVALIN_AT(phone), FieldKind::Phone, 10, 31, "Phone",
     "TEL", ExchangeRole::Phone, 0, 0, "Phone"},
    {FieldId::Ld, CORVALIN_AT(ld), FieldKind::YesNo, 10, 58, "LD",
     "X-CORVALIN-LD", ExchangeRole::Text, 0, 0, "LD"},
    {FieldId::CustomDial, CORVALIN_AT(customDial), FieldKind::Text, 13, 15, "Custom Dialing String",
     "X-CORVALIN-DIAL", ExchangeRole::Text, 0, 0, "Dialing"},
    {FieldId::Remark1, CORVALIN_AT(remarks[0]), FieldKind::Text, 15, 15, "Remarks line 1",
     "NOTE", ExchangeRole::Line, 0, 0, "Remark1"},
    {FieldId::Remark2, CORVALIN_AT(remarks[1]), FieldKind::Text, 16, 15, "Remarks line 2",
     "NOTE", ExchangeRole::Line, 0, 0, "Remark2"},
    {FieldId::Remark3, CORVALIN_AT(remarks[2]), FieldKind::Text, 17, 15, "Remarks line 3",
     "NOTE", ExchangeRole::Line, 0, 0, "Remark3"},
    {FieldId::Remark4, CORVALIN_AT(remarks[3]), FieldKind::Text, 18, 15, "Remarks line 4",
     "NOTE", ExchangeRole::Line, 0, 0, "Remark4"},
    {FieldId::Remark5, CORVALIN_AT(remarks[4]), FieldKind::Text, 19, 15, "Remarks line 5",
     "NOTE", ExchangeRole::Line, 0, 0, "Remark5"},
    {FieldId::Remark6, CORVALIN_AT(remarks[5]), FieldKind::Text, 20, 15, "Remarks line 6",
     "NOTE", ExchangeRole::Line, 0, 0, "Remark6"},
    {FieldId::Remark7, CORVALIN_AT(remarks[6]), FieldKind::Text, 21, 15, "Remarks line 7",
     "NOTE", ExchangeRole::Line, 0, 0, "Remark7"},
}};
#undef CORVALIN_AT

// Rows in FieldId order, laid end to end over the whole record.
constexpr bool fieldsTileTheRecord() {
  size_t at = 0;
  for (size_t k = 0; k < kContactFields.size(); ++k) {
    const ContactField& field = kContactFields[k];
    if (size_t(field.id) != k || field.offset != at) return false;
    at += field.width;
  }
  return at == sizeof(ContactRecord);
}
static_assert(fieldsTileTheRecord(), "kContactFields covers ContactRecord once, in order");

constexpr const ContactField& contactField(FieldId id) { return kContactFields[size_t(id)]; }

// The field's stored text, its full width.
std::string_view storedText(const ContactRecord& record, const ContactField& field);
// Stores `text` left-aligned and blank-padded (cut to the width).
void setStoredText(ContactRecord& record, const ContactField& field, std::string_view text);

// As the viewing screen shows it: Phone through formatPhone, Zip as positions 1-5, "-"
// and positions 6-9 (always with the hyphen, as the record form's mask), others as stored.
std::string screenText(const ContactRecord& record, const ContactField& field);

}  // namespace corvalin
