// What recalcDependents needs of a field's two forms, its stored value in the record
// buffer and its display text. The display conversions here (packText, unpackNumber,
// showField) are minimal stand-ins for packField, unpackFields and showFields of the
// field types, to be replaced by those once the form editor has them.
#pragma once

#include <cstdint>
#include <string>

#include "forms/formmodel.h"

namespace formedit::calc {

// The field's type, or its resultType for a Calculated field.
FieldType effectiveType(const FieldDef& field);
// Integer, LongInteger, Single, Double, Currency, Date and DateDMY.
bool numericType(FieldType type);

// The stored value of a numeric or date field as a number; an empty value, a value that is
// not finite or one outside the record buffer reads as 0.
double storedNumber(const std::string& buffer, const FieldDef& field);
// Stores v by the type: Integer and the dates rounded down to 2 bytes, LongInteger to the
// nearest 4-byte integer (halves to even), Single, Double and Currency as themselves. A
// value the type cannot hold is refused (false, nothing written).
bool storeNumber(std::string& buffer, const FieldDef& field, FieldType type, double v);
// The stored bytes of the field (blanks outside the buffer).
std::string storedText(const std::string& buffer, const FieldDef& field);

// Stand-in for packField of the text-like types: the display text (capitals or capital
// words where the type says so, the digit groups of Phone, Ssn and Zip) goes into the
// record buffer. Memo fields store nothing.
void packText(FormStrings& strings, const FieldTable& table, int16_t slot);
// Stand-in for unpackFields (slot, slot) of a numeric or date field: the display text is
// the stored value, formatted as the field shows it (a currency field keeps its "$").
void unpackNumber(FormStrings& strings, const FieldTable& table, int16_t slot);
// Stand-in for showFields (slot, slot): the display text at the field's place, keeping
// the attributes on screen. A Memo field is left to the text editor.
void showField(const FormStrings& strings, const FieldTable& table, int16_t slot);

}  // namespace formedit::calc
