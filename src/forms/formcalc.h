// Module FORMCALC: calculated fields. Formulas name other fields; at load each name is
// replaced by the field's token ("F", the slot number with its leading blank, padded with
// blanks to 23 characters), and when a field changes every formula holding its token is
// computed again and its result stored like a typed value.
#pragma once

#include <cstddef>
#include <string>

#include "forms/formmodel.h"

namespace formedit {

constexpr size_t kFieldTokenLength = 23;

std::string fieldToken(int16_t slot);

// The 1-based position of the first whole-word occurrence of name in text, or 0.
size_t findFieldName(const std::string& text, const std::string& name);

// Replaces every field name of the table's forms in formula by that field's token.
void compileFormula(std::string& formula, const FieldTable& table);

// Recomputes the fields whose formulas refer to slot `changed`, then the fields that
// depend on those, and so on: each field once, after every field it depends on, so a
// cycle of formulas ends (its fields keep the values they had). Only a token whose number
// is a field slot of the table refers to a field; other text is left as it stands.
// formStart is the header slot of the form being edited (the form editor's state): the
// recomputed fields of that form are drawn again.
void recalcDependents(int16_t formStart, int16_t changed, FormStrings& strings,
                      FieldTable& table);

}  // namespace formedit
