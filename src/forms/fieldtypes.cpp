#include "forms/fieldtypes.h"

#include <cmath>
#include <cstring>
#include <vector>
#include <limits>

#include "console/dates.h"
#include "console/numbers.h"
#include "console/text.h"
#include "console/video.h"
#include "forms/formedit_internal.h"
#include "platform/vpc.h"

namespace formedit {

// ---- The record buffer: binary values and NULs, never a C string ----------------------

std::string storedBytes(const std::string& buffer, const FieldDef& field, size_t count) {
  std::string out(count, ' ');
  const size_t from = size_t(std::max<int16_t>(field.bufferPos, 1)) - 1;
  for (size_t i = 0; i < count && from + i < buffer.size(); ++i) out[i] = buffer[from + i];
  return out;
}

namespace {

void storeBytes(std::string& buffer, const FieldDef& field, const void* bytes, size_t count) {
  const size_t from = size_t(std::max<int16_t>(field.bufferPos, 1)) - 1;
  if (buffer.size() < from + count) buffer.resize(from + count, ' ');
  std::memcpy(buffer.data() + from, bytes, count);
}

template <typename T>
T storedValue(const std::string& buffer, const FieldDef& field) {
  T value;
  const std::string bytes = storedBytes(buffer, field, sizeof value);
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

template <typename T>
void storeValue(std::string& buffer, const FieldDef& field, T value) {
  storeBytes(buffer, field, &value, sizeof value);
}

// ---- Text pieces ------------------------------------------------------------------------

// Characters from..to (1-based, inclusive) of text, blank where text is shorter.
std::string piece(const std::string& text, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += size_t(i) <= text.size() ? text[size_t(i - 1)] : ' ';
  return out;
}

// Writes part into text from 1-based position at, within text's length.
void putAt(std::string& text, int at, const std::string& part) {
  for (size_t i = 0; i < part.size() && size_t(at - 1) + i < text.size(); ++i)
    text[size_t(at - 1) + i] = part[i];
}

std::string fitted(std::string text, int16_t width) {
  text.resize(size_t(std::max<int16_t>(width, 0)), ' ');
  return text;
}

std::string trimmedBoth(const std::string& text) {
  const size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

bool isDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateDMY; }

// The stretches of display text a patterned type stores, as (first, last) positions.
struct Stretch {
  int from, to;
};
std::vector<Stretch> storedStretches(FieldType type) {
  switch (type) {
    case FieldType::Phone: return {{2, 4}, {7, 9}, {11, 14}};
    case FieldType::Ssn: return {{1, 3}, {5, 6}, {8, 11}};
    case FieldType::Zip: return {{1, 5}, {7, 10}};
    default: return {};
  }
}

// ---- Numbers ----------------------------------------------------------------------------

int significantDigits(FieldType type) {
  return type == FieldType::Single ? console::kSingleDigits : console::kDoubleDigits;
}

// The value in the stored type, or false when it does not fit there.
bool fitsStoredType(FieldType type, double value) {
  if (!std::isfinite(value)) return false;
  switch (type) {
    case FieldType::Integer: return std::floor(value) >= -32768 && std::floor(value) <= 32767;
    case FieldType::LongInteger:
      return std::nearbyint(value) >= -2147483648.0 && std::nearbyint(value) <= 2147483647.0;
    case FieldType::Single: return std::fabs(value) <= std::numeric_limits<float>::max();
    default: return true;
  }
}

// The value as its stored type holds it: Integer rounded down, LongInteger rounded to
// the nearest (halves to the even neighbour, nearbyint's default), Single the nearest.
double storableValue(FieldType type, double value) {
  switch (type) {
    case FieldType::Integer: return std::floor(value);
    case FieldType::LongInteger: return std::nearbyint(value);
    case FieldType::Single: return double(float(value));
    default: return value;
  }
}

void storeAs(std::string& buffer, const FieldDef& field, FieldType type, double value) {
  switch (type) {
    case FieldType::Integer: storeValue(buffer, field, int16_t(value)); break;
    case FieldType::LongInteger: storeValue(buffer, field, int32_t(value)); break;
    case FieldType::Single: storeValue(buffer, field, float(value)); break;
    default: storeValue(buffer, field, value); break;
  }
}

void storeEmpty(std::string& buffer, const FieldDef& field, FieldType type) {
  switch (type) {
    case FieldType::Integer: storeValue(buffer, field, kEmptyInteger); break;
    case FieldType::LongInteger: storeValue(buffer, field, kEmptyLongInteger); break;
    case FieldType::Single: storeValue(buffer, field, kEmptySingleBits); break;
    default: storeValue(buffer, field, kEmptyDoubleBits); break;
  }
}

// The stored number, or false when it counts as empty.
bool readNumber(const std::string& buffer, const FieldDef& field, FieldType type, double& value) {
  switch (type) {
    case FieldType::Integer: {
      const auto v = storedValue<int16_t>(buffer, field);
      value = v;
      return !isEmptyInteger(v);
    }
    case FieldType::LongInteger: {
      const auto v = storedValue<int32_t>(buffer, field);
      value = v;
      return !isEmptyLongInteger(v);
    }
    case FieldType::Single: {
      const auto v = storedValue<float>(buffer, field);
      value = v;
      return !isEmptySingle(v);
    }
    default: {
      const auto v = storedValue<double>(buffer, field);
      value = v;
      return !isEmptyDouble(v);
    }
  }
}

void packNumber(const FieldDef& field, FieldType type, std::string& text, std::string& buffer,
                int16_t& outOfRange) {
  if (console::isBlank(text)) {
    storeEmpty(buffer, field, type);
    return;
  }
  std::string cleaned = text;
  if (type == FieldType::Currency) {
    // The field's own symbol (cut where it had no room) ends just before the digits; its
    // D or E is no exponent.
    std::string s = console::trimRight({field.currencySymbol, sizeof field.currencySymbol});
    const std::string before =
        console::trimRight(cleaned.substr(0, cleaned.find_first_of("0123456789")));
    for (; !s.empty(); s.pop_back()) {
      if (!before.ends_with(s)) continue;
      cleaned.replace(before.size() - s.size(), s.size(), s.size(), ' ');
      break;
    }
  }
  int16_t error = 0;
  double value = 0;
  parseNumberText(cleaned, error, value);  // a rejected text reads as 0
  if (value > field.maximum || value < field.minimum || !fitsStoredType(type, value)) {
    outOfRange = -1;
    return;
  }
  // The field shows what is stored (-3.2 in an Integer field becomes -4), not the typing.
  const double kept = storableValue(type, value);
  formatFieldNumber(kept, field, text);
  storeAs(buffer, field, type, kept);
}

// ---- Dates ------------------------------------------------------------------------------

// A cleared date: nothing typed but the separators and the template's century.
bool blankDate(const std::string& text) {
  const std::string year = trimmedBoth(piece(text, 7, 10));
  return trimmedBoth(piece(text, 1, 2)).empty() && trimmedBoth(piece(text, 4, 5)).empty() &&
         (year.empty() || year == "19");
}

int16_t clampedDay(double limit) {
  if (!(limit >= -32768)) return -32768;  // NaN too
  if (limit > 32767) return 32767;
  return int16_t(std::lround(limit));
}

void packDate(const FieldDef& field, FieldType type, std::string& text, std::string& buffer,
              int16_t& outOfRange) {
  normaliseDateText(text);
  if (blankDate(text)) {
    storeValue(buffer, field, kEmptyDay);
    return;
  }
  const bool dmy = type == FieldType::DateDMY;
  const int16_t d = dmy ? console::dayNumberDMY(text) : console::dayNumber(text);
  const std::string t = dmy ? console::dateStringDMY(d) : console::dateString(d);
  // A date that does not exist (02-30) comes back as another one.
  if (fitted(t, int16_t(text.size())) != text) outOfRange = -1;
  if (d > field.maximum || d < field.minimum) outOfRange = -1;
  if (outOfRange == 0) storeValue(buffer, field, d);
}

std::string limitText(FieldType type, double limit) {
  if (type == FieldType::Date) return console::dateString(clampedDay(limit));
  if (type == FieldType::DateDMY) return console::dateStringDMY(clampedDay(limit));
  return console::numberText(limit, significantDigits(type));
}

}  // namespace

FieldType effectiveType(const FieldDef& field) {
  return FieldType(field.type == int16_t(FieldType::Calculated) ? field.resultType : field.type);
}

int16_t fieldWidth(const FieldDef& field) { return int16_t(field.rightCol - field.leftCol + 1); }

bool numericType(FieldType type) {
  switch (type) {
    case FieldType::Integer: case FieldType::LongInteger: case FieldType::Single:
    case FieldType::Double: case FieldType::Currency:
      return true;
    default:
      return false;
  }
}

InputClass inputClassOf(FieldType type) {
  switch (type) {
    case FieldType::UpperText: return InputClass::Upper;
    case FieldType::CapitalText: return InputClass::CapitalWords;
    case FieldType::Integer: case FieldType::LongInteger: case FieldType::DigitText:
    case FieldType::Date: case FieldType::DateDMY: case FieldType::Phone: case FieldType::Ssn:
    case FieldType::Zip:
      return InputClass::Digits;
    case FieldType::Single: case FieldType::Double: return InputClass::Reals;
    case FieldType::Currency: return InputClass::Currency;
    case FieldType::TwoState: return InputClass::TwoState;
    case FieldType::Choice: return InputClass::Choice;
    default: return InputClass::Any;
  }
}

std::string maskOf(FieldType type) {
  const std::string blank = blankTemplate(type);
  std::string mask(blank.size(), kTyped);
  if (isDateType(type)) {
    mask[2] = mask[5] = kFixed;
    return mask;
  }
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = kFixed;
  for (const Stretch& s : storedStretches(type))
    for (int p = s.from; p <= s.to; ++p) mask[size_t(p - 1)] = kTyped;
  return mask;
}

std::string blankTemplate(FieldType type) {
  switch (type) {
    case FieldType::Date: case FieldType::DateDMY: return "  -  -19  ";
    case FieldType::Phone: return "(   )    -    ";
    case FieldType::Ssn: return "   -  -    ";
    case FieldType::Zip: return "     -    ";
    default: return "";
  }
}

bool fixedAt(const std::string& mask, int pos) {
  return pos >= 1 && size_t(pos) <= mask.size() && mask[size_t(pos - 1)] == kFixed;
}

void putMaskCharacters(FieldType type, std::string& text) {
  const std::string blank = blankTemplate(type);
  const std::string mask = maskOf(type);
  for (size_t i = 0; i < mask.size() && i < text.size(); ++i)
    if (mask[i] == kFixed) text[i] = blank[i];
  if (isDateType(type) && piece(text, 7, 8) == "  ") putAt(text, 7, "19");
}

char filterKey(InputClass cls, int16_t key, const std::string& text, int pos,
               const char twoState[2]) {
  if (key < 32 || key > 254) return 0;
  const char c = char(key);
  auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch; };
  auto oneOf = [c](const char* set) { return std::strchr(set, c) != nullptr; };
  switch (cls) {
    case InputClass::Any: return c;
    case InputClass::Upper: return upper(c);
    case InputClass::CapitalWords:
      return pos <= 1 || (size_t(pos - 1) <= text.size() && text[size_t(pos - 2)] == ' ') ? upper(c) : c;
    case InputClass::Digits: return oneOf(" +-1234567890") ? c : 0;
    case InputClass::Reals: return oneOf(" +-.1234567890EeDd") ? c : 0;
    case InputClass::Currency: return oneOf(" $+-,.1234567890") ? c : 0;
    case InputClass::TwoState:
      if (c == ' ') return !text.empty() && text[0] == twoState[1] ? twoState[0] : twoState[1];
      return upper(c) == twoState[0] || upper(c) == twoState[1] ? upper(c) : 0;
    case InputClass::Choice: return 0;
  }
  return 0;
}

bool storedNumber(const std::string& buffer, const FieldDef& field, double& value) {
  const FieldType type = effectiveType(field);
  value = 0;
  if (isDateType(type)) {
    const auto day = storedValue<int16_t>(buffer, field);
    if (isEmptyDay(day)) return false;
    value = day;
    return true;
  }
  if (numericType(type) && readNumber(buffer, field, type, value)) return true;
  value = 0;
  return false;
}

bool storeNumber(std::string& buffer, const FieldDef& field, double value) {
  FieldType type = effectiveType(field);
  if (isDateType(type)) type = FieldType::Integer;  // a day number in two bytes
  if (!numericType(type) || !fitsStoredType(type, value)) return false;
  storeAs(buffer, field, type, storableValue(type, value));
  return true;
}

void packField(int16_t slot, FormStrings& strings, const FieldTable& table, int16_t& outOfRange) {
  outOfRange = 0;
  const FieldDef& field = table[size_t(slot)];
  std::string& text = strings[size_t(slot)][0];
  std::string& buffer = recordBuffer(strings);
  const FieldType type = effectiveType(field);
  if (numericType(type)) return packNumber(field, type, text, buffer, outOfRange);
  if (isDateType(type)) return packDate(field, type, text, buffer, outOfRange);
  switch (type) {
    case FieldType::Memo: return;
    case FieldType::Phone: case FieldType::Ssn: case FieldType::Zip: {
      std::string digits;
      for (const Stretch& s : storedStretches(type)) digits += piece(text, s.from, s.to);
      return storeBytes(buffer, field, digits.data(), digits.size());
    }
    case FieldType::CapitalText: console::capitalizeWords(text); break;
    case FieldType::UpperText:
      for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
      break;
    default: break;
  }
  storeBytes(buffer, field, text.data(), text.size());
}

void unpackFields(int16_t& first, int16_t& last, FormStrings& strings, const FieldTable& table) {
  first = std::max<int16_t>(first, 1);
  if (last == 0) last = lastFieldSlot(table);
  const std::string& buffer = recordBuffer(strings);
  for (int16_t v = first; v <= last && size_t(v) < table.size(); ++v) {
    const FieldDef& field = table[size_t(v)];
    if (field.type == 0) continue;
    const FieldType type = effectiveType(field);
    if (type == FieldType::Memo) continue;  // its text is not in the record buffer
    const int16_t width = fieldWidth(field);
    std::string& text = strings[size_t(v)][0];
    if (text.size() != size_t(width)) text.assign(size_t(width), ' ');
    if (numericType(type)) {
      double value = 0;
      if (readNumber(buffer, field, type, value)) formatFieldNumber(value, field, text);
      else text.assign(size_t(width), ' ');
    } else if (isDateType(type)) {
      const int16_t day = storedValue<int16_t>(buffer, field);
      const bool dmy = type == FieldType::DateDMY;
      text = fitted(isEmptyDay(day) ? blankTemplate(type)
                                    : dmy ? console::dateStringDMY(day) : console::dateString(day),
                    width);
    } else if (!storedStretches(type).empty()) {
      std::string shown = fitted(blankTemplate(type), width);
      size_t count = 0;
      for (const Stretch& s : storedStretches(type)) count += size_t(s.to - s.from + 1);
      const std::string digits = storedBytes(buffer, field, count);
      size_t next = 0;
      for (const Stretch& s : storedStretches(type)) {
        putAt(shown, s.from, digits.substr(next, size_t(s.to - s.from + 1)));
        next += size_t(s.to - s.from + 1);
      }
      text = shown;
    } else {
      text = fitted(storedBytes(buffer, field, size_t(std::max<int16_t>(field.storedLength, 0))),
                    width);
    }
  }
}

void showFields(int16_t& first, int16_t& last, const FormStrings& strings, const FieldTable& table) {
  first = std::max<int16_t>(first, 1);
  if (last == 0) last = formHeader(table[0]).fieldCount;
  vpc::hideCursor();
  for (int16_t b = first; b <= last && size_t(b) < table.size(); ++b) {
    const FieldDef& field = table[size_t(b)];
    if (field.type == 0) continue;
    if (effectiveType(field) == FieldType::Memo) {
      drawMemoField(b, field, strings[size_t(b)][0]);
      continue;
    }
    vpc::setCursor(vpc::activePage(), field.row - 1, field.leftCol - 1);
    console::printAtCursor(strings[size_t(b)][0], 255);
  }
}

void formatFieldNumber(double value, const FieldDef& field, std::string& text) {
  const FieldType type = effectiveType(field);
  const int n = int(text.size());
  const int d = field.decimals;
  const std::string number = console::numberText(value, significantDigits(type));
  // A decimals count the width cannot hold (no room for the point and a digit before
  // it) is shown in free format.
  if (d < 0 || d > n - 2) {
    const std::string shown = number.substr(0, size_t(n));
    text = std::string(size_t(n) - shown.size(), ' ') + shown;
    return;
  }
  std::string picture(size_t(n), '#');
  if (d > 0) {
    picture[size_t(n - d - 2)] = ',';
    picture[size_t(n - d - 1)] = '.';
  } else {
    picture[size_t(n - 1)] = ',';
  }
  const bool currency = type == FieldType::Currency;
  if (currency && n >= 2) picture[0] = picture[1] = '$';
  text = console::formatNumber(picture, number);
  const std::string symbol(field.currencySymbol, sizeof field.currencySymbol);
  if (!currency || symbol.find('$') != std::string::npos) return;
  std::string s = console::trimRight(symbol);
  const size_t dollar = text.find('$');
  if (s.empty() || dollar == std::string::npos) return;
  if (s.size() > 1) s += ' ';
  // The symbol ends where the "$" was, over the blanks before it; the sign (or the
  // overflow mark) moves in front of it, cutting the symbol where there is no room.
  const size_t lead = text.find_first_not_of(' ');
  const std::string sign = text.substr(lead, dollar - lead);
  const size_t room = dollar + 1 - sign.size();
  s.resize(std::min(s.size(), room));
  text = std::string(room - s.size(), ' ') + sign + s + text.substr(dollar + 1);
}

void parseNumberText(std::string& text, int16_t& error, double& value) {
  std::string kept;
  for (char c : text)
    if (std::strchr("+-.1234567890EeDd", c) != nullptr && c != '\0') kept += c;
  text = kept + std::string(text.size() - kept.size(), ' ');
  value = console::leadingNumber(text);
  error = 0;
  if (!std::isfinite(value)) {
    error = -1;
    value = 0;
  }
}

void normaliseDateText(std::string& text) {
  const size_t length = text.size();
  std::string t = fitted(text, int16_t(std::max<size_t>(length, 10)));
  for (int at : {1, 4}) {
    const std::string pair = trimmedBoth(piece(t, at, at + 1));
    if (pair.size() == 1) putAt(t, at, "0" + pair);
    putAt(t, at + 2, "-");
  }
  const std::string year = trimmedBoth(t.substr(6));
  if (year.size() < 4 && year != "19" && year != "20") putAt(t, 7, fitted("19" + year, 4));
  t.resize(length);
  text = t;
}

std::string rangeMessage(const FieldDef& field, const std::string& text) {
  const FieldType type = effectiveType(field);
  return "Value out of range!  " + std::string(3, char(196)) + char(16) + "(" + text + ")" +
         char(13) + limitText(type, field.minimum) + " .. " + limitText(type, field.maximum);
}

}  // namespace formedit
