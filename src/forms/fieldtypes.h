// Module FORMEDIT, the field types at work: which keys a field takes (its input class),
// the fixed characters of patterned fields (masks), and the conversions between a field's
// display text and its stored bytes in the record buffer, with the range check. What
// differs by type comes from the type's row (fieldtypeinfo.h).
#pragma once

#include <cstdint>
#include <string>

#include "forms/formmodel.h"

namespace formedit {

// The type a field is stored and shown as: its resultType for a Calculated field.
FieldType effectiveType(const FieldDef& field);
int16_t fieldWidth(const FieldDef& field);
bool numericType(FieldType type);  // kept as a binary Number
bool isDateType(FieldType type);   // kept as a day number
InputClass inputClassOf(FieldType type);
// The first position of the display text a digit is typed into (2 for a Phone's "(").
int16_t firstTypedPosition(FieldType type);

// A mask holds one code per position of the display text: kTyped or kFixed. Empty for
// fields without fixed characters.
constexpr char kTyped = 19, kFixed = 29;
std::string maskOf(FieldType type);
// The blank display text of a patterned type ("(   )    -    " for Phone); empty for others.
std::string blankTemplate(FieldType type);
// Whether 1-based position pos of the mask is a fixed character.
bool fixedAt(const std::string& mask, int pos);
// Puts the fixed characters of the type into a display text (the Date century "19" only
// where both of its places are blank).
void putMaskCharacters(FieldType type, std::string& text);

// The key as the field takes it, or 0 when the class refuses it. pos is the 1-based
// cursor position in text; twoState the field's two accepted characters. The space bar
// in a TwoState field gives the character it toggles to.
char filterKey(InputClass cls, int16_t key, const std::string& text, int pos,
               const char twoState[2]);

// The display text into the record buffer at the field's place. outOfRange is -1 (and
// nothing stored) when the value is outside the field's limits, does not fit its stored
// type, or is a date that does not exist; else 0. May rewrite the display text into its
// canonical form.
void packField(int16_t slot, FormStrings& strings, const FieldTable& table, int16_t& outOfRange);
// Rebuilds the display texts of field slots first..last from the record buffer. first is
// raised to at least 1; last 0 becomes lastFieldSlot. Both are written back.
void unpackFields(int16_t& first, int16_t& last, FormStrings& strings, const FieldTable& table);
// Draws the display texts of fields first..last over the attributes on screen, the text
// cursor hidden; a Memo field's text goes through the text editor, broken at its marks.
// first is raised to at least 1; last 0 becomes slot 0's field count.
void showFields(int16_t& first, int16_t& last, const FormStrings& strings, const FieldTable& table);

// The stored bytes of the field: count bytes from its place, blank past the buffer's end.
std::string storedBytes(const std::string& buffer, const FieldDef& field, size_t count);
// The stored value of a numeric or date field (a date as its day number); false, with
// value 0, for the empty value and for the other types.
bool storedNumber(const std::string& buffer, const FieldDef& field, double& value);
// Stores value as the field's type holds it (Integer and the dates rounded down to two
// bytes, LongInteger to the nearest, halves to even); false, with nothing written, when
// the type cannot hold it or stores no number.
bool storeNumber(std::string& buffer, const FieldDef& field, double value);

// Rewrites text, keeping its length, with the value formatted for the field: free format
// right-aligned, or a picture of the width with the field's decimals, grouping and, for
// a Currency field, its currency sign.
void formatFieldNumber(double value, const FieldDef& field, std::string& text);
// Takes out every character but "+-.0123456789EeDd" (the rest closes up, blanks fill the
// end) and reads the number at its start. error -1 and value 0 when it is beyond the
// largest double.
void parseNumberText(std::string& text, int16_t& error, double& value);
// A typed MM-DD-YYYY (or DD-MM-YYYY) text into shape: one-digit month and day get their
// leading zero, the separators are put back, a short year gets "19" in front.
void normaliseDateText(std::string& text);

// "Value out of range!  ───►(text)" CR "low .. high", the limits as the field shows them.
std::string rangeMessage(const FieldDef& field, const std::string& text);

}  // namespace formedit
