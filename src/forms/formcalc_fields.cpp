/*
 * Converts a field between its bytes in the shared record buffer and the text it shows on screen.
 * Numbers and dates travel from storeNumber into the buffer, from there through unpackNumber into
 * the display text; text types go the other way, from display to buffer, through packText.
 * showField only prints the display text, so the conversion has to come first. Nothing is kept
 * here between calls: buffer, strings and table belong to the caller, and accesses outside the
 * buffer are refused or read as empty or blank.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "console/dates.h"
#include "console/numbers.h"
#include "console/text.h"
#include "console/video.h"
#include "forms/formcalc_internal.h"
#include "platform/vpc.h"

namespace formedit::calc {

namespace {

int width(const FieldDef& field) { return field.rightCol - field.leftCol + 1; }

// The field's bytes in the buffer, when all of them lie inside it.
bool inBuffer(const std::string& buffer, const FieldDef& field, size_t bytes) {
  // bufferPos is 1-based. Position 0 has to be refused by its own test, because 0 - 1 + 2 bytes
  // wraps round to 1 and would pass the size test. A 2-byte value at position 9 needs a buffer of
  // at least 10.
  return field.bufferPos >= 1 && size_t(field.bufferPos) - 1 + bytes <= buffer.size();
}

template <class T>
T readAt(const std::string& buffer, const FieldDef& field, T fallback) {
  if (!inBuffer(buffer, field, sizeof(T))) return fallback;
  T v;
  // Copied bytewise because a field may start at any offset, aligned for T or not.
  std::memcpy(&v, buffer.data() + field.bufferPos - 1, sizeof v);
  return v;
}

template <class T>
bool writeAt(std::string& buffer, const FieldDef& field, T v) {
  if (!inBuffer(buffer, field, sizeof(T))) return false;
  std::memcpy(buffer.data() + field.bufferPos - 1, &v, sizeof v);
  return true;
}

// The numeric picture of a field with fixed decimals: grouped thousands, the decimal
// point before the last decimals, a floating "$$" for currency.
std::string picture(const FieldDef& field, FieldType type, size_t n) {
  // With n = 10 and 2 decimals this gives "######,.##", or "$$####,.##" for currency. A width
  // below decimals + 2 keeps plain "#" marks, since the index n - d - 2 would wrap below zero.
  std::string p(n, '#');
  const size_t d = size_t(field.decimals);
  if (d > 0 && n >= d + 2) {
    p[n - d - 2] = ',';
    p[n - d - 1] = '.';
  } else if (d == 0 && n >= 1) {
    p[n - 1] = ',';
  }
  if (type == FieldType::Currency && n >= 2) p.replace(0, 2, "$$");
  return p;
}

std::string numberDisplay(double x, const FieldDef& field, FieldType type, size_t n) {
  const std::string text = console::numberText(x);
  // Negative decimals mean no fixed picture: the number's own text is right-aligned, or cut at the
  // right end when too long. The test also keeps a negative count from reaching picture, which
  // casts it to size_t.
  if (field.decimals < 0) {
    if (text.size() >= n) return text.substr(0, n);
    return std::string(n - text.size(), ' ') + text;
  }
  return console::formatNumber(picture(field, type, n), text);
}

// Copies the characters of `from` at the given 1-based positions, one after another.
std::string pick(const std::string& from, std::initializer_list<std::pair<int, int>> runs) {
  std::string out;
  // Positions past the end yield blanks, so a short text still leaves each later group at its
  // fixed place.
  for (auto [first, last] : runs)
    for (int i = first; i <= last; ++i) out += size_t(i) <= from.size() ? from[size_t(i) - 1] : ' ';
  return out;
}

// The stored value of a numeric or date field; false when it is the empty value or lies
// outside the buffer.
bool readStored(const std::string& buffer, const FieldDef& field, double& v) {
  switch (effectiveType(field)) {
    case FieldType::Integer: {
      // The fallback is the type's empty value, so a field outside the buffer is reported as
      // empty.
      const int16_t i = readAt<int16_t>(buffer, field, kEmptyInteger);
      v = i;
      return !isEmptyInteger(i);
    }
    case FieldType::Date: case FieldType::DateDMY: {
      const int16_t d = readAt<int16_t>(buffer, field, kEmptyDay);
      v = d;
      return !isEmptyDay(d);
    }
    case FieldType::LongInteger: {
      const int32_t i = readAt<int32_t>(buffer, field, kEmptyLongInteger);
      v = i;
      return !isEmptyLongInteger(i);
    }
    case FieldType::Single: {
      const float f = readAt<float>(buffer, field, std::bit_cast<float>(kEmptySingleBits));
      v = f;
      return !isEmptySingle(f);
    }
    case FieldType::Double: case FieldType::Currency: {
      const double d = readAt<double>(buffer, field, std::bit_cast<double>(kEmptyDoubleBits));
      v = d;
      return !isEmptyDouble(d);
    }
    default:
      v = 0;
      return false;
  }
}

}  // namespace

FieldType effectiveType(const FieldDef& field) {
  // resultType is a type only in a Calculated field; for a Memo the form editor reads it as the
  // bottom row.
  return FieldType(field.type == int16_t(FieldType::Calculated) ? field.resultType : field.type);
}

bool numericType(FieldType type) {
  switch (type) {
    case FieldType::Integer: case FieldType::LongInteger: case FieldType::Single:
    case FieldType::Double: case FieldType::Currency: case FieldType::Date:
    case FieldType::DateDMY:
      return true;
    default:
      return false;
  }
}

double storedNumber(const std::string& buffer, const FieldDef& field) {
  double v = 0;
  return readStored(buffer, field, v) && std::isfinite(v) ? v : 0;
}

bool storeNumber(std::string& buffer, const FieldDef& field, FieldType type, double v) {
  if (!std::isfinite(v)) return false;
  switch (type) {
    case FieldType::Integer: case FieldType::Date: case FieldType::DateDMY: {
      // The range is tested after rounding, and before the cast, which is undefined for a value
      // out of range: 32767.9 becomes 32767 and is stored, 32768 is refused, and -2.5 becomes -3.
      const double i = std::floor(v);
      if (i < std::numeric_limits<int16_t>::min() || i > std::numeric_limits<int16_t>::max())
        return false;
      return writeAt(buffer, field, int16_t(i));
    }
    case FieldType::LongInteger: {
      const double i = std::nearbyint(v);  // the default rounding: halves to even
      if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        return false;
      return writeAt(buffer, field, int32_t(i));
    }
    case FieldType::Single:
      if (std::fabs(v) > std::numeric_limits<float>::max()) return false;
      return writeAt(buffer, field, float(v));
    case FieldType::Double: case FieldType::Currency:
      return writeAt(buffer, field, v);
    default:
      return false;
  }
}

std::string storedText(const std::string& buffer, const FieldDef& field) {
  std::string text(size_t(std::max<int16_t>(field.storedLength, 0)), ' ');
  for (size_t i = 0; i < text.size(); ++i) {
    // Each byte is tested by itself, so a field running past the buffer's end still returns its
    // leading part.
    const size_t at = size_t(field.bufferPos) - 1 + i;
    if (field.bufferPos >= 1 && at < buffer.size()) text[i] = buffer[at];
  }
  return text;
}

void packText(FormStrings& strings, const FieldTable& table, int16_t slot) {
  const FieldDef& field = table[size_t(slot)];
  std::string& display = strings[size_t(slot)][0];
  std::string stored;
  switch (effectiveType(field)) {
    case FieldType::Memo: return;
    case FieldType::UpperText:
      // Changes the display text itself, so screen and record agree.
      for (char& c : display) if (c >= 'a' && c <= 'z') c = char(c - 32);
      stored = display;
      break;
    case FieldType::CapitalText:
      console::capitalizeWords(display);
      stored = display;
      break;
    // "(555) 123-4567" is stored as "5551234567", without its mask characters.
    case FieldType::Phone: stored = pick(display, {{2, 4}, {7, 9}, {11, 14}}); break;
    case FieldType::Ssn: stored = pick(display, {{1, 3}, {5, 6}, {8, 11}}); break;
    case FieldType::Zip: stored = pick(display, {{1, 5}, {7, 10}}); break;
    default: stored = display; break;
  }
  std::string& buffer = recordBuffer(strings);
  // Cut or padded to exactly storedLength, so the replacement neither shifts nor overwrites the
  // fields after it.
  stored.resize(size_t(std::max<int16_t>(field.storedLength, 0)), ' ');
  if (inBuffer(buffer, field, stored.size()))
    buffer.replace(size_t(field.bufferPos) - 1, stored.size(), stored);
}

void unpackNumber(FormStrings& strings, const FieldTable& table, int16_t slot) {
  const FieldDef& field = table[size_t(slot)];
  const FieldType type = effectiveType(field);
  if (!numericType(type)) return;
  const size_t n = size_t(std::max(width(field), 0));
  double v = 0;
  const bool filled = readStored(recordBuffer(strings), field, v);
  std::string text;
  if (type == FieldType::Date || type == FieldType::DateDMY)
    text = !filled ? "  -  -19  "
           : type == FieldType::Date ? console::dateString(int16_t(v))
                                     : console::dateStringDMY(int16_t(v));
  else if (filled)
    text = numberDisplay(v, field, type, n);
  // An empty number has no text and becomes all blanks, while a stored zero is formatted. The full
  // width makes a redraw cover whatever longer value stood there.
  text.resize(n, ' ');
  strings[size_t(slot)][0] = text;
}

void showField(const FormStrings& strings, const FieldTable& table, int16_t slot) {
  const FieldDef& field = table[size_t(slot)];
  if (field.type == int16_t(FieldType::Memo)) return;
  vpc::setCursor(vpc::activePage(), field.row - 1, field.leftCol - 1);
  console::printAtCursor(strings[size_t(slot)][0], 255);
}

}  // namespace formedit::calc
