// Module FORMCALC, its load-time half: formulas name other fields, and at load each name
// is replaced by the field's token ("F", the slot number with its leading blank, padded
// with blanks to 23 characters).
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

}  // namespace formedit
