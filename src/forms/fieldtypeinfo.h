// Module FORMEDIT, the field types: one row each, read by every rule that differs by type
// (the keys a field takes, its mask, how its value is kept in the record buffer and how
// many bytes that takes, its name in the form sources of tools/formc). A new type is one
// enumerator and one row. Header-only, so the build-time tools read the same table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace formedit {

// The code a field's slot stores in its type word.
enum class FieldType : int16_t {
  Text = 1,
  UpperText = 2,
  Integer = 3,
  Single = 4,
  Double = 5,
  Date = 6,
  Phone = 7,
  Ssn = 8,
  Zip = 9,
  Currency = 10,
  Calculated = 11,
  TwoState = 14,
  DigitText = 16,
  Memo = 17,
  LongInteger = 18,
  DateDMY = 19,
  Choice = 22,
  CapitalText = 23,
};

// Which keys a field takes; Upper and CapitalWords fields are stored so as well.
enum class InputClass { Any, Upper, CapitalWords, Digits, Reals, Currency, TwoState, Choice };

// How the value is kept in the record buffer.
enum class StoredAs : uint8_t {
  Text,        // the display text itself, as wide as the field
  Digits,      // the typed stretches of the display text, closed up
  Number,      // a binary number
  DayNumber,   // a date as its day number, a binary Int16
  Nothing,     // a memo: its text is kept outside the record
  ResultType,  // a calculated field: as the type its formula gives
};

// The binary form of a Number or DayNumber.
enum class Binary : uint8_t { None, Int16, Int32, Float32, Float64 };

constexpr int binaryBytes(Binary b) {
  switch (b) {
    case Binary::Int16: return 2;
    case Binary::Int32: case Binary::Float32: return 4;
    case Binary::Float64: return 8;
    default: return 0;
  }
}

// A stretch of the display text, 1-based positions from..to; {0, 0} ends the list.
struct Stretch {
  int8_t from, to;
  constexpr int length() const { return to - from + 1; }
};

struct FieldTypeInfo {
  FieldType type;
  // Its name in a field line of data/forms; none where a field line cannot describe the
  // field (a calculated one needs a formula, a memo its bottom row).
  const char* sourceName;
  StoredAs stored;
  Binary binary;
  InputClass input;
  // A patterned type: its empty display text and the stretches typed into it (the rest
  // are fixed characters). Empty for the others.
  const char* blank = "";
  std::array<Stretch, 3> typed{};
  bool currency = false;  // shown with a currency sign
  bool dayFirst = false;  // a date written DD-MM-YYYY rather than MM-DD-YYYY

  constexpr int stretchCount() const {
    int n = 0;
    while (n < int(typed.size()) && typed[size_t(n)].from > 0) ++n;
    return n;
  }
  // The bytes the value writes into the record buffer for a field `width` cells wide.
  constexpr int storedBytes(int width) const {
    switch (stored) {
      case StoredAs::Text: return width;
      case StoredAs::Digits: {
        int n = 0;
        for (int i = 0; i < stretchCount(); ++i) n += typed[size_t(i)].length();
        return n;
      }
      case StoredAs::Number: case StoredAs::DayNumber: return binaryBytes(binary);
      case StoredAs::Nothing: return 0;
      default: return -1;  // a calculated field writes what its result type writes
    }
  }
};

inline constexpr FieldTypeInfo kFieldTypes[] = {
    {FieldType::Text, "Text", StoredAs::Text, Binary::None, InputClass::Any},
    {FieldType::UpperText, "UpperText", StoredAs::Text, Binary::None, InputClass::Upper},
    {FieldType::Integer, "Integer", StoredAs::Number, Binary::Int16, InputClass::Digits},
    {FieldType::Single, "Single", StoredAs::Number, Binary::Float32, InputClass::Reals},
    {FieldType::Double, "Double", StoredAs::Number, Binary::Float64, InputClass::Reals},
    {FieldType::Date, "Date", StoredAs::DayNumber, Binary::Int16, InputClass::Digits,
     "  -  -19  ", {{{1, 2}, {4, 5}, {7, 10}}}},
    {FieldType::Phone, "Phone", StoredAs::Digits, Binary::None, InputClass::Digits,
     "(   )    -    ", {{{2, 4}, {7, 9}, {11, 14}}}},
    {FieldType::Ssn, "Ssn", StoredAs::Digits, Binary::None, InputClass::Digits,
     "   -  -    ", {{{1, 3}, {5, 6}, {8, 11}}}},
    {FieldType::Zip, "Zip", StoredAs::Digits, Binary::None, InputClass::Digits,
     "     -    ", {{{1, 5}, {7, 10}}}},
    {FieldType::Currency, "Currency", StoredAs::Number, Binary::Float64, InputClass::Currency,
     "", {}, true},
    {FieldType::Calculated, nullptr, StoredAs::ResultType, Binary::None, InputClass::Any},
    {FieldType::TwoState, "TwoState", StoredAs::Text, Binary::None, InputClass::TwoState},
    {FieldType::DigitText, "DigitText", StoredAs::Text, Binary::None, InputClass::Digits},
    {FieldType::Memo, nullptr, StoredAs::Nothing, Binary::None, InputClass::Any},
    {FieldType::LongInteger, "LongInteger", StoredAs::Number, Binary::Int32, InputClass::Digits},
    {FieldType::DateDMY, "DateDMY", StoredAs::DayNumber, Binary::Int16, InputClass::Digits,
     "  -  -19  ", {{{1, 2}, {4, 5}, {7, 10}}}, false, true},
    {FieldType::Choice, "Choice", StoredAs::Text, Binary::None, InputClass::Choice},
    {FieldType::CapitalText, "CapitalText", StoredAs::Text, Binary::None, InputClass::CapitalWords},
};

// The row of a type code; none for a code no row has.
constexpr const FieldTypeInfo* findFieldType(int16_t code) {
  for (const FieldTypeInfo& t : kFieldTypes)
    if (int16_t(t.type) == code) return &t;
  return nullptr;
}
// The row named so in the form sources; none for another name.
constexpr const FieldTypeInfo* fieldTypeNamed(std::string_view name) {
  for (const FieldTypeInfo& t : kFieldTypes)
    if (t.sourceName != nullptr && name == t.sourceName) return &t;
  return nullptr;
}

// What a code no row has is treated as by the conversions: plain text.
inline constexpr FieldTypeInfo kUnknownFieldType{FieldType(0), nullptr, StoredAs::Text,
                                                 Binary::None, InputClass::Any};
constexpr const FieldTypeInfo& fieldTypeInfo(FieldType type) {
  const FieldTypeInfo* t = findFieldType(int16_t(type));
  return t != nullptr ? *t : kUnknownFieldType;
}

// The rows agree with themselves: numbers have a binary form, and a patterned type's
// stretches lie in its blank text, in order.
constexpr bool wellFormed(const FieldTypeInfo& t) {
  const bool binary = t.stored == StoredAs::Number || t.stored == StoredAs::DayNumber;
  if (binary != (t.binary != Binary::None)) return false;
  const bool patterned = t.stored == StoredAs::Digits || t.stored == StoredAs::DayNumber;
  const int length = int(std::string_view(t.blank).size());
  if (patterned != (t.stretchCount() > 0) || patterned != (length > 0)) return false;
  for (int i = 0, last = 0; i < t.stretchCount(); last = t.typed[size_t(i)].to, ++i)
    if (t.typed[size_t(i)].from <= last || t.typed[size_t(i)].to < t.typed[size_t(i)].from ||
        t.typed[size_t(i)].to > length)
      return false;
  return findFieldType(int16_t(t.type)) == &t;  // one row per code
}
constexpr bool allWellFormed() {
  for (const FieldTypeInfo& t : kFieldTypes)
    if (!wellFormed(t)) return false;
  return true;
}
static_assert(allWellFormed());

}  // namespace formedit
