// The header names of the usual CSV shapes (this program's own, Outlook, Google Contacts,
// Thunderbird, a hand-made sheet) and how a row under them becomes a draft: the name from
// its parts, one address from the first set of address columns that has one (others as
// labelled lines), the numbers ranked so a fax never becomes the contact's phone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/contact.h"

namespace corvalin {

enum class ColumnKind : uint8_t {
  Unused,     // no field, no labelled line: listed on the summary when it holds a value
  Ignored,    // repeats what other columns give (Google's formatted address, a type)
  Field,      // a field of its own (Name, Company, LD, the dial string, a remark line)
  First, Middle, Last, Department,
  Street, City, Region, Postal, Country,  // of the address set `group`
  Phone,      // a number, labelled `label`
  PhoneType,  // the label of the numbers of `group` (Google's "Phone 1 - Type")
  Note,       // free text: remark lines, wrapped
  Labelled,   // a labelled line `label` ("E-mail", "Nickname", ...)
  Year, Month, Day,  // a part of the date of the labelled line `label`, each in a column
};

struct CsvColumn {
  ColumnKind kind = ColumnKind::Unused;
  FieldId field = FieldId::Name;  // ColumnKind::Field
  std::string label;              // Phone, Labelled, Year, Month, Day
  std::string group;              // address and number sets: "work", "home", "1" ...
  std::string name;               // as the header gives it
};

// Each header name read (any letter case, blanks around it ignored).
std::vector<CsvColumn> csvColumnsOf(std::span<const std::string_view> header);
// Whether any column names something a contact holds.
bool namesAField(const std::vector<CsvColumn>& columns);
// The draft of one row, into `draft` (emptied first, so one draft serves every row).
void csvDraftOf(std::span<const std::string_view> row, const std::vector<CsvColumn>& columns,
                ContactDraft& draft);

}  // namespace corvalin
