// Module FORMEDIT, the form model: the field table that describes a form (64-byte slots,
// exactly the records of its form file), the form strings that carry the record buffer,
// display texts, help texts and formulas, and the stored forms of empty values.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/fieldtypeinfo.h"

namespace formedit {

// One field's slot. All integers little-endian, as in the file.
struct FieldDef {
  int16_t bufferPos;     // 1-based place of the value in the record buffer (set at load)
  int16_t row;           // top row for a Memo field
  int16_t leftCol;
  int16_t rightCol;      // inclusive; the width on screen is rightCol - leftCol + 1
  int16_t storedLength;  // bytes in the record buffer
  int16_t type;          // a FieldType code (fieldtypeinfo.h); 0 marks a header slot
  char twoStateChars[8]; // a TwoState field accepts the 1st and the 3rd
  uint8_t unused1[4];
  char fieldName[8];     // blank-padded; formulas name the field by it
  int16_t decimals;      // negative: free format
  uint8_t unused2[2];
  int16_t protectedFlag; // -1: the cursor never stops here
  int16_t resultType;    // Calculated: the type shown and stored; Memo: the bottom row
  double minimum;
  double maximum;
  char currencySymbol[8];
};

// The slot that starts a form, the same 64 bytes seen as a header.
struct FormHeader {
  int16_t fieldCount;
  int16_t recordLength;  // meaningful in slot 0 only: the record buffer's length
  int16_t unused1[3];
  int16_t type;          // always 0
  uint8_t unused2[52];
};

static_assert(sizeof(FieldDef) == 64 && sizeof(FormHeader) == 64);
static_assert(offsetof(FieldDef, fieldName) == 24 && offsetof(FieldDef, protectedFlag) == 36 &&
              offsetof(FieldDef, minimum) == 40 && offsetof(FieldDef, currencySymbol) == 56);
static_assert(offsetof(FormHeader, type) == 10);

using FieldTable = std::vector<FieldDef>;

inline FormHeader formHeader(const FieldDef& slot) { return std::bit_cast<FormHeader>(slot); }
inline FieldDef asSlot(const FormHeader& header) { return std::bit_cast<FieldDef>(header); }

// Rows 0..n, columns: 0 the display text (row 0: the record buffer), 1 the help text,
// 2 the compiled formula.
using FormStrings = std::vector<std::array<std::string, 3>>;
inline std::string& recordBuffer(FormStrings& strings) { return strings[0][0]; }

// The slot of the last field of the last form chained from slot 0.
int16_t lastFieldSlot(const FieldTable& table);

// ---- Empty values: a blank numeric or date field is stored as a reserved value -------
constexpr int16_t kEmptyInteger = -32767;
constexpr int32_t kEmptyLongInteger = -2147483647;
constexpr uint32_t kEmptySingleBits = 0xFF7FFFFDu;
constexpr uint64_t kEmptyDoubleBits = 0xFFEFFFFFFFFFFFE2ull;
constexpr int16_t kEmptyDay = -32767;

inline bool isEmptyInteger(int16_t v) { return v == kEmptyInteger; }
inline bool isEmptyLongInteger(int32_t v) { return v == kEmptyLongInteger; }
inline bool isEmptySingle(float v) { return v == std::bit_cast<float>(kEmptySingleBits); }
inline bool isEmptyDouble(double v) { return v <= std::bit_cast<double>(kEmptyDoubleBits); }
inline bool isEmptyDay(int16_t v) { return v < -32766; }

}  // namespace formedit
