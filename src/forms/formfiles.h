// Module FORMEDIT, reading form files (.Frm): a 64-byte header record, one 64-byte record
// per field, then text sections (a tag byte, then a line per field: "H" help texts, any
// other tag formulas).
#pragma once

#include <cstdint>
#include <string>

#include "forms/formmodel.h"

namespace formedit {

// The form name with ".Frm" appended when it holds no "." anywhere.
std::string formFileName(const std::string& formName);

// The file's field count (its first word), or 0 when it cannot be opened.
int16_t countFormFields(const std::string& formName);

// Loads the form with its header at firstSlot. The whole file is checked first (a field
// count that fits the tables as the caller sized them, every field's place, type and
// stored length, at least one field the cursor can stop on); a refused or missing file
// leaves the tables as they were and gives false. On success the positions and slot 0's
// record length are set.
bool loadForm(const std::string& formName, int16_t firstSlot, FieldTable& table,
              FormStrings& strings);

// Why a field of a loaded table would be refused, or nullptr when it is sound. rows is
// the screen's row count.
const char* fieldFault(const FieldDef& field, int rows);

}  // namespace formedit
