#include "exchange/csvcolumns.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>

namespace corvalin {
namespace {

struct Known {
  std::string_view name;  // small letters, "email" for every spelling of e-mail
  ColumnKind kind;
  std::string_view label = {};
};

// Names that mean the same whatever set they belong to.
constexpr Known kWhole[] = {
    {"name", ColumnKind::Field},          {"full name", ColumnKind::Field},
    {"display name", ColumnKind::Field},  {"contact name", ColumnKind::Field},
    {"first name", ColumnKind::First},    {"given name", ColumnKind::First},
    {"first", ColumnKind::First},         {"middle name", ColumnKind::Middle},
    {"additional name", ColumnKind::Middle}, {"last name", ColumnKind::Last},
    {"family name", ColumnKind::Last},    {"surname", ColumnKind::Last},
    {"last", ColumnKind::Last},           {"organization", ColumnKind::Field},
    {"organisation", ColumnKind::Field},  {"organization name", ColumnKind::Field},
    {"company name", ColumnKind::Field},  {"department", ColumnKind::Department},
    {"organization department", ColumnKind::Department},
    {"notes", ColumnKind::Note},          {"note", ColumnKind::Note},
    {"comments", ColumnKind::Note},       {"comment", ColumnKind::Note},
    {"email", ColumnKind::Labelled, "E-mail"}, {"email address", ColumnKind::Labelled, "E-mail"},
    {"primary email", ColumnKind::Labelled, "E-mail"}, {"secondary email", ColumnKind::Labelled, "E-mail"},
    {"nickname", ColumnKind::Labelled, "Nickname"}, {"nick name", ColumnKind::Labelled, "Nickname"},
    {"birthday", ColumnKind::Labelled, "Birthday"}, {"birth date", ColumnKind::Labelled, "Birthday"},
    {"date of birth", ColumnKind::Labelled, "Birthday"},
    {"birth year", ColumnKind::Year, "Birthday"}, {"birth month", ColumnKind::Month, "Birthday"},
    {"birth day", ColumnKind::Day, "Birthday"},
    {"anniversary year", ColumnKind::Year, "Anniversary"},
    {"anniversary month", ColumnKind::Month, "Anniversary"},
    {"anniversary day", ColumnKind::Day, "Anniversary"},
    {"anniversary", ColumnKind::Labelled, "Anniversary"},
    {"job title", ColumnKind::Labelled, "Title"}, {"organization title", ColumnKind::Labelled, "Title"},
    {"position", ColumnKind::Labelled, "Title"},
    // Outlook's "Title" is the courtesy title ("Mr."), as Google's "Name Prefix".
    {"title", ColumnKind::Labelled, "Prefix"}, {"name prefix", ColumnKind::Labelled, "Prefix"},
    {"prefix", ColumnKind::Labelled, "Prefix"}, {"suffix", ColumnKind::Labelled, "Suffix"},
    {"name suffix", ColumnKind::Labelled, "Suffix"},
    {"web page", ColumnKind::Labelled, "Web"}, {"website", ColumnKind::Labelled, "Web"},
    {"web site", ColumnKind::Labelled, "Web"}, {"web address", ColumnKind::Labelled, "Web"},
    {"homepage", ColumnKind::Labelled, "Web"}, {"home page", ColumnKind::Labelled, "Web"},
    {"url", ColumnKind::Labelled, "Web"},
    {"categories", ColumnKind::Labelled, "Categories"}, {"category", ColumnKind::Labelled, "Categories"},
    {"mobile", ColumnKind::Phone, "Cell"}, {"mobile phone", ColumnKind::Phone, "Cell"},
    {"mobile number", ColumnKind::Phone, "Cell"}, {"cell", ColumnKind::Phone, "Cell"},
    {"cell phone", ColumnKind::Phone, "Cell"}, {"cellular", ColumnKind::Phone, "Cell"},
    {"pager", ColumnKind::Phone, "Pager"}, {"pager number", ColumnKind::Phone, "Pager"},
    {"car phone", ColumnKind::Phone, "Car"}, {"primary phone", ColumnKind::Phone, ""},
    {"company main phone", ColumnKind::Phone, "Main"}, {"main phone", ColumnKind::Phone, "Main"},
    {"email type", ColumnKind::Ignored}, {"email display name", ColumnKind::Ignored},
    // Values an address book writes for every contact, saying nothing of this one.
    {"group membership", ColumnKind::Ignored}, {"priority", ColumnKind::Ignored},
    {"sensitivity", ColumnKind::Ignored}, {"private", ColumnKind::Ignored},
    {"gender", ColumnKind::Ignored},
};

// Names of a set of columns: "Business Street", "Home City", "Work ZipCode", "Zip Code".
constexpr Known kOfASet[] = {
    {"street", ColumnKind::Street},        {"address", ColumnKind::Street},
    {"street address", ColumnKind::Street}, {"po box", ColumnKind::Street},
    {"address po box", ColumnKind::Street},
    {"extended address", ColumnKind::Street}, {"city", ColumnKind::City},
    {"town", ColumnKind::City},            {"state", ColumnKind::Region},
    {"region", ColumnKind::Region},        {"province", ColumnKind::Region},
    {"state/province", ColumnKind::Region}, {"zip", ColumnKind::Postal},
    {"zip code", ColumnKind::Postal},      {"zipcode", ColumnKind::Postal},
    {"postal code", ColumnKind::Postal},   {"postcode", ColumnKind::Postal},
    {"post code", ColumnKind::Postal},     {"country", ColumnKind::Country},
    {"country/region", ColumnKind::Country}, {"phone", ColumnKind::Phone},
    {"phone number", ColumnKind::Phone},   {"telephone", ColumnKind::Phone},
    {"tel", ColumnKind::Phone},            {"fax", ColumnKind::Phone, "Fax"},
    {"fax number", ColumnKind::Phone, "Fax"}, {"formatted", ColumnKind::Ignored},
};

// The label a set gives its numbers, and the label of a Google number type.
std::string setLabel(std::string_view group) {
  if (group == "work" || group == "business") return "Work";
  if (group == "home") return "Home";
  return "";
}

std::string_view typeLabel(std::string_view type) {
  std::string t = asciiLower(trimBlanks(type));
  if (t.starts_with("* ")) t.erase(0, 2);  // Google marks the primary one so
  if (t.find("fax") != std::string::npos) return "Fax";
  if (t == "mobile" || t == "cell") return "Cell";
  if (t == "work" || t == "business") return "Work";
  if (t == "home") return "Home";
  if (t == "main") return "Main";
  if (t == "pager") return "Pager";
  return "";
}

// Header text in small letters, one blank between words, every e-mail spelled "email".
std::string normalised(std::string_view name) {
  std::string out;
  for (char c : asciiLower(trimBlanks(name))) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  for (size_t at; (at = out.find("e-mail")) != std::string::npos;) out.replace(at, 6, "email");
  return out;
}

CsvColumn columnOf(const std::string& header) {
  CsvColumn c;
  c.name = std::string(trimBlanks(header));
  std::string n = normalised(header);
  // This program's own columns; its address and phone read as those of the plain set.
  for (const ContactField& field : kContactFields)
    if (n == asciiLower(field.csvName) && field.role != ExchangeRole::Component &&
        field.role != ExchangeRole::Phone) {
      c.kind = ColumnKind::Field;
      c.field = field.id;
      return c;
    }
  // Google: "Phone 1 - Value", "Address 2 - City", "Organization 1 - Name".
  if (const size_t dash = n.find(" - "); dash != std::string::npos) {
    const std::string head = n.substr(0, dash), part = n.substr(dash + 3);
    const size_t blank = head.rfind(' ');
    const std::string base = head.substr(0, blank), index = blank == std::string::npos ? "" : head.substr(blank + 1);
    c.group = index;
    const bool value = part == "value";
    const bool type = part == "type" || part == "label";
    if (base == "phone" && value) c.kind = ColumnKind::Phone;
    else if (base == "phone" && type) c.kind = ColumnKind::PhoneType;
    else if (base == "email" && value) { c.kind = ColumnKind::Labelled; c.label = "E-mail"; }
    else if (base == "website" && value) { c.kind = ColumnKind::Labelled; c.label = "Web"; }
    else if (base == "organization" && part == "name") { c.kind = ColumnKind::Field; c.field = FieldId::Company; }
    else if (base == "organization" && part == "title") { c.kind = ColumnKind::Labelled; c.label = "Title"; }
    else if (base == "organization" && part == "department") c.kind = ColumnKind::Department;
    else if (type || part == "formatted") c.kind = ColumnKind::Ignored;
    else if (base == "address")
      for (const Known& k : kOfASet)
        if (part == k.name && k.kind != ColumnKind::Phone) c.kind = k.kind;
    return c;
  }
  for (const Known& k : kWhole)
    if (n == k.name) {
      c.kind = k.kind;
      c.label = std::string(k.label);
      if (k.kind == ColumnKind::Field) c.field = n.find("organ") == 0 || n == "company name" ? FieldId::Company : FieldId::Name;
      return c;
    }
  // Outlook's second and third lines, numbers and e-mails: "Business Street 2", "Home
  // Phone 2", "E-mail 2 Address".
  if (n.size() > 2 && n[n.size() - 2] == ' ' && n.back() >= '2' && n.back() <= '9') n.resize(n.size() - 2);
  // "email 2 address", "email 3 type": the number of the e-mail says nothing here.
  if (n.size() > 8 && n.starts_with("email ") && n[6] >= '1' && n[6] <= '9' && n[7] == ' ')
    n.erase(6, 2);
  for (const Known& k : kWhole)
    if (n == k.name && k.kind == ColumnKind::Labelled) return {k.kind, FieldId::Name, std::string(k.label), "", c.name};
  for (const std::string_view set : {"business ", "work ", "home ", "other ", ""}) {
    if (!n.starts_with(set)) continue;
    const std::string rest = n.substr(set.size());
    for (const Known& k : kOfASet) {
      if (rest != k.name) continue;
      c.kind = k.kind;
      c.group = std::string(trimBlanks(set));
      if (c.group == "business") c.group = "work";
      c.label = k.kind == ColumnKind::Phone && k.label.empty() ? setLabel(c.group) : std::string(k.label);
      return c;
    }
  }
  return c;
}

// Numbers that should become the contact's phone before others: plain and primary ones,
// then work, home, mobile; a fax, pager or car phone last.
int phoneRank(std::string_view label) {
  static constexpr std::string_view kOrder[] = {"", "Tel", "Main", "Work", "Home", "Cell"};
  for (size_t k = 0; k < std::size(kOrder); ++k)
    if (label == kOrder[k]) return int(k);
  return int(std::size(kOrder));
}

// Google writes several values of one column apart by " ::: ": each, trimmed, to `each`.
template <class Each>
void eachValueOf(std::string_view text, Each&& each) {
  for (size_t at = 0;;) {
    const size_t end = text.find(" ::: ", at);
    const std::string_view v = trimBlanks(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (!v.empty()) each(v);
    if (end == std::string_view::npos) break;
    at = end + 5;
  }
}

// Outlook writes an empty date as "0/0/00".
bool emptyDate(std::string_view v) { return v == "0/0/00" || v == "00/00/00" || v == "0.0.00"; }


struct AddressSet {
  std::string_view group;
  std::vector<std::string_view> street;
  std::string_view city, region, postal, country;
  bool any() const {
    return !street.empty() || !city.empty() || !region.empty() || !postal.empty() || !country.empty();
  }
};

struct Number {
  std::string_view number, label, group;
  int rank;
};

// What a row is read into on its way to the draft, kept from row to row so that a row
// allocates nothing of its own: views into the row's fields and the columns' names.
struct RowParts {
  std::string_view first, middle, last, department;
  // The address sets in the order of their first column, and the labels of number sets:
  // a row has a few, so a list is quicker than a map.
  std::vector<AddressSet> sets;
  size_t setCount = 0;
  std::vector<std::pair<std::string_view, std::string_view>> typeOf;
  std::vector<Number> numbers;
  std::vector<std::string_view> notes;
  // A date given a column each for its year, month and day, by its label.
  struct DateParts {
    std::string_view label, year, month, day;
  };
  DateParts dates[2];
  size_t dateCount = 0;

  void clear() {
    first = middle = last = department = {};
    setCount = dateCount = 0;
    typeOf.clear();
    numbers.clear();
    notes.clear();
  }
  DateParts& dateOf(std::string_view label) {
    for (size_t k = 0; k < dateCount; ++k)
      if (dates[k].label == label) return dates[k];
    if (dateCount == std::size(dates)) return dates[dateCount - 1];  // only two labels have parts
    dates[dateCount] = {label, {}, {}, {}};
    return dates[dateCount++];
  }
  AddressSet& setOf(std::string_view group) {
    for (size_t k = 0; k < setCount; ++k)
      if (sets[k].group == group) return sets[k];
    if (setCount == sets.size()) sets.emplace_back();
    AddressSet& set = sets[setCount++];
    set.group = group;
    set.street.clear();  // keeping its room
    set.city = set.region = set.postal = set.country = {};
    return set;
  }
};

bool allDigits(std::string_view v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A date from its parts as ISO 8601 writes it ("1964-08-12", "--08-12" with no year,
// "1964" alone), as vCard's BDAY takes it; parts that are not numbers as they are, apart
// by "-". Empty when no part is given.
std::string joinedDate(std::string_view year, std::string_view month, std::string_view day) {
  const auto two = [](std::string_view v) { return v.size() == 1 ? "0" + std::string(v) : std::string(v); };
  const bool numbers = (year.empty() || (allDigits(year) && year.size() == 4)) &&
                       (month.empty() || (allDigits(month) && month.size() <= 2)) &&
                       (day.empty() || (allDigits(day) && day.size() <= 2));
  if (numbers && !month.empty() && !day.empty())
    return (year.empty() ? std::string("-") : std::string(year)) + "-" + two(month) + "-" + two(day);
  if (numbers && month.empty() && day.empty()) return std::string(year);
  std::string out;
  for (const std::string_view part : {year, month, day})
    if (!part.empty()) out += (out.empty() ? "" : "-") + std::string(part);
  return out;
}

// The parts that are not empty, apart by `separator`, appended to `out`.
void appendJoined(std::string& out, std::span<const std::string_view> parts, std::string_view separator) {
  bool any = false;
  for (const std::string_view p : parts) {
    if (p.empty()) continue;
    if (any) out.append(separator);
    out.append(p);
    any = true;
  }
}

void appendJoined(std::string& out, std::initializer_list<std::string_view> parts, std::string_view separator) {
  appendJoined(out, std::span(parts.begin(), parts.size()), separator);
}

}  // namespace

std::vector<CsvColumn> csvColumnsOf(std::span<const std::string_view> header) {
  std::vector<CsvColumn> columns;
  for (const std::string_view name : header) columns.push_back(columnOf(std::string(name)));
  return columns;
}

bool namesAField(const std::vector<CsvColumn>& columns) {
  return std::any_of(columns.begin(), columns.end(), [](const CsvColumn& c) {
    return c.kind != ColumnKind::Unused && c.kind != ColumnKind::Ignored;
  });
}

void csvDraftOf(std::span<const std::string_view> row, const std::vector<CsvColumn>& columns, ContactDraft& d) {
  // The remark lines keep their room from row to row too (a row's are mostly longer
  // than a string holds without one); those the row does not reach are dropped below.
  std::vector<std::string> remarks;
  remarks.swap(d.remarks);
  d.clear();
  d.remarks.swap(remarks);
  for (std::string& line : d.remarks) line.clear();
  size_t lines = 0;
  const auto remarkLine = [&](size_t k) -> std::string& {
    if (d.remarks.size() <= k) d.remarks.resize(k + 1);
    lines = std::max(lines, k + 1);
    return d.remarks[k];
  };
  thread_local RowParts parts;
  parts.clear();
  for (size_t k = 0; k < row.size() && k < columns.size(); ++k) {
    const CsvColumn& c = columns[k];
    const std::string_view v = trimBlanks(row[k]);
    const std::string_view raw = row[k];  // blanks at the start are kept, as the export wrote them
    const bool remark = c.kind == ColumnKind::Field && contactField(c.field).role == ExchangeRole::Line;
    if (v.empty() && !remark) continue;
    const bool ofASet = c.kind >= ColumnKind::Street && c.kind <= ColumnKind::Country;
    AddressSet* set = ofASet ? &parts.setOf(c.group) : nullptr;
    switch (c.kind) {
      case ColumnKind::Unused: case ColumnKind::Ignored: break;
      case ColumnKind::Field:
        // Every remark column keeps its line in its place, blank or not.
        if (remark) {
          remarkLine(size_t(c.field) - size_t(FieldId::Remark1)) = trimPadding(raw);
        } else {
          d[c.field] = raw;
        }
        break;
      case ColumnKind::First: parts.first = v; break;
      case ColumnKind::Middle: parts.middle = v; break;
      case ColumnKind::Last: parts.last = v; break;
      case ColumnKind::Department: parts.department = v; break;
      case ColumnKind::Street: set->street.push_back(raw); break;
      case ColumnKind::City: set->city = raw; break;
      case ColumnKind::Region: set->region = raw; break;
      case ColumnKind::Postal: set->postal = raw; break;
      case ColumnKind::Country: set->country = v; break;
      case ColumnKind::Phone:
        eachValueOf(v, [&](std::string_view n) { parts.numbers.push_back({n, c.label, c.group, 0}); });
        break;
      case ColumnKind::PhoneType: parts.typeOf.emplace_back(c.group, typeLabel(v)); break;
      case ColumnKind::Note: parts.notes.push_back(v); break;
      case ColumnKind::Year: parts.dateOf(c.label).year = v; break;
      case ColumnKind::Month: parts.dateOf(c.label).month = v; break;
      case ColumnKind::Day: parts.dateOf(c.label).day = v; break;
      case ColumnKind::Labelled:
        if (emptyDate(v)) break;
        if (const RemarkLabel* label = remarkLabelNamed(c.label))
          eachValueOf(v, [&](std::string_view value) { d.labelled.push_back({label, std::string(value)}); });
        break;
    }
  }
  // "Last, First Middle", as the record form keeps a name; a Name column otherwise.
  std::string& name = d[FieldId::Name];
  if (!parts.last.empty()) {
    name.assign(parts.last);
    if (!parts.first.empty() || !parts.middle.empty()) name.append(", ");
    appendJoined(name, {parts.first, parts.middle}, " ");
  } else if (name.empty()) {
    appendJoined(name, {parts.first, parts.middle}, " ");
  }
  if (!parts.department.empty()) {
    std::string& company = d[FieldId::Company];
    if (!company.empty()) company.append(", ");
    company.append(parts.department);
  }
  bool placed = false;
  for (size_t k = 0; k < parts.setCount; ++k) {
    const AddressSet& a = parts.sets[k];
    if (!a.any()) continue;
    if (!placed) {
      placed = true;
      appendJoined(d[FieldId::Address], a.street, ", ");
      d[FieldId::City] = a.city;
      d[FieldId::State] = a.region;
      d[FieldId::Zip] = a.postal;
      if (!a.country.empty()) d.labelled.push_back({remarkLabelNamed("Country"), std::string(a.country)});
      continue;
    }
    std::string whole, street;
    appendJoined(street, a.street, ", ");
    appendJoined(whole, {street, a.city, a.region, a.postal, a.country}, ", ");
    d.labelled.push_back({remarkLabelNamed(a.group == "work" ? "Work address" : a.group == "home" ? "Home address" : "Address"),
                          std::move(whole)});
  }
  for (size_t k = 0; k < parts.dateCount; ++k)
    if (std::string date = joinedDate(parts.dates[k].year, parts.dates[k].month, parts.dates[k].day); !date.empty())
      d.labelled.push_back({remarkLabelNamed(parts.dates[k].label), std::move(date)});
  for (Number& n : parts.numbers) {
    for (const auto& [group, label] : parts.typeOf)
      if (n.label.empty() && group == n.group) n.label = label;
    n.rank = phoneRank(n.label);
  }
  // In the order of their rank, those of one rank as the row gives them.
  for (int rank = 0, last = 0; rank <= last; ++rank)
    for (const Number& n : parts.numbers) {
      last = std::max(last, n.rank);
      if (n.rank == rank) d.phones.push_back({std::string(n.number), std::string(n.label)});
    }
  for (const std::string_view note : parts.notes) {
    size_t start = 0;
    for (size_t end; (end = note.find_first_of("\r\n", start)) != std::string_view::npos; start = end + 1)
      if (end > start) remarkLine(lines) = note.substr(start, end - start);
    if (start < note.size()) remarkLine(lines) = note.substr(start);
  }
  d.remarks.resize(lines);
}

}  // namespace corvalin
