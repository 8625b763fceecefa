/*
 * Converts field values between their display text and their bytes in the record buffer, with each
 * choice of conversion read from the type's row in the table. A calculated field is first resolved
 * to the type of its result. Packing a number parses the text, checks limits and range, rounds to
 * the binary form, rewrites the text from the rounded value and then stores it; unpacking reads
 * the bytes back and rebuilds the text. Both directions share the 1-based buffer position of the
 * field and, for patterned types, the same typed stretches, so the two must change together. The
 * keyboard filter and the masks draw on the same rows.
 */
#include "forms/fieldtypes.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "console/dates.h"
#include "console/numbers.h"
#include "console/text.h"
#include "console/video.h"
#include "forms/formedit_internal.h"
#include "platform/vpc.h"

namespace formedit {

// ---- The record buffer: binary values and NULs, never a C string ----------------------

std::string storedBytes(const std::string& buffer, const FieldDef& field, size_t count) {
  // A bufferPos of 0 or less counts as 1. With a 5-byte buffer, position 4 and a count of 4, the
  // result is the last two bytes and two blanks, so callers can rely on getting exactly count
  // bytes.
  std::string out(count, ' ');
  const size_t from = size_t(std::max<int16_t>(field.bufferPos, 1)) - 1;
  for (size_t i = 0; i < count && from + i < buffer.size(); ++i) out[i] = buffer[from + i];
  return out;
}

namespace {

// The buffer grows with blanks to reach the field, so fields may be packed in any order. The copy
// goes by count because the bytes may contain NULs.
void storeBytes(std::string& buffer, const FieldDef& field, const void* bytes, size_t count) {
  const size_t from = size_t(std::max<int16_t>(field.bufferPos, 1)) - 1;
  if (buffer.size() < from + count) buffer.resize(from + count, ' ');
  std::memcpy(buffer.data() + from, bytes, count);
}

template <typename T>
T storedValue(const std::string& buffer, const FieldDef& field) {
  // Copied bytewise because a field may start at any offset, aligned or not. Beyond the buffer's
  // end the bytes are blanks, so an Int16 there reads as 8224 (0x2020), not as 0.
  T value;
  const std::string bytes = storedBytes(buffer, field, sizeof value);
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// T alone decides how many bytes are written: passing an int where the field holds an Int16 would
// overwrite the two bytes after it.
template <typename T>
void storeValue(std::string& buffer, const FieldDef& field, T value) {
  storeBytes(buffer, field, &value, sizeof value);
}

// ---- Text pieces ------------------------------------------------------------------------

// Characters from..to (1-based, inclusive) of text, blank where text is shorter.
std::string piece(const std::string& text, int from, int to) {
  // from must be at least 1; position 0 would index before the text.
  std::string out;
  for (int i = from; i <= to; ++i) out += size_t(i) <= text.size() ? text[size_t(i - 1)] : ' ';
  return out;
}

// Writes part into text from 1-based position at, within text's length.
void putAt(std::string& text, int at, const std::string& part) {
  // at must be at least 1. What does not fit is dropped, so the text never changes length.
  for (size_t i = 0; i < part.size() && size_t(at - 1) + i < text.size(); ++i)
    text[size_t(at - 1) + i] = part[i];
}

// Cuts or pads on the right; a negative width gives an empty text.
std::string fitted(std::string text, int16_t width) {
  text.resize(size_t(std::max<int16_t>(width, 0)), ' ');
  return text;
}

std::string trimmedBoth(const std::string& text) {
  const size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// The stretches of display text a patterned type stores, in order.
std::span<const Stretch> typedStretches(FieldType type) {
  // The span points into the static table, so it stays valid after the call. It is empty for a
  // type without a pattern.
  const FieldTypeInfo& t = fieldTypeInfo(type);
  return {t.typed.data(), size_t(t.stretchCount())};
}

// ---- Numbers ----------------------------------------------------------------------------

int significantDigits(FieldType type) {
  // The integer forms also get the double's count, as only Float32 holds fewer digits.
  return fieldTypeInfo(type).binary == Binary::Float32 ? console::kSingleDigits
                                                       : console::kDoubleDigits;
}

// Each binary form: how a value is rounded into it (Int16 down, Int32 to the nearest with
// halves to the even neighbour, nearbyint's default; the floats as they are) and the
// reserved value that marks it empty.
template <typename T>
struct Form;
template <>
struct Form<int16_t> {
  static double round(double v) { return std::floor(v); }
  static int16_t empty() { return kEmptyInteger; }
  static bool isEmpty(int16_t v) { return isEmptyInteger(v); }
};
template <>
struct Form<int32_t> {
  static double round(double v) { return std::nearbyint(v); }
  static int32_t empty() { return kEmptyLongInteger; }
  static bool isEmpty(int32_t v) { return isEmptyLongInteger(v); }
};
template <>
struct Form<float> {
  static double round(double v) { return v; }
  // The empty mark is defined by its bits, so it is carried over as a bit pattern and not
  // converted as a number.
  static float empty() { return std::bit_cast<float>(kEmptySingleBits); }
  static bool isEmpty(float v) { return isEmptySingle(v); }
};
template <>
struct Form<double> {
  static double round(double v) { return v; }
  static double empty() { return std::bit_cast<double>(kEmptyDoubleBits); }
  static bool isEmpty(double v) { return isEmptyDouble(v); }
};

// Calls f with a value of the C++ type the binary form is written as.
template <typename F>
auto withBinary(Binary binary, F&& f) {
  // The argument passed to f carries only its type; its value is unused. Binary::None also lands
  // in the double branch, so callers must first make sure the type has a binary form. f has to
  // return the same type for all four forms.
  switch (binary) {
    case Binary::Int16: return f(int16_t{});
    case Binary::Int32: return f(int32_t{});
    case Binary::Float32: return f(float{});
    default: return f(double{});
  }
}

// Whether the value, rounded as the form rounds, fits the form.
bool fitsStoredType(Binary binary, double value) {
  if (!std::isfinite(value)) return false;
  return withBinary(binary, [value](auto t) {
    using T = decltype(t);
    // Rounding comes before the comparison: for an Int16, 32767.9 becomes 32767 and fits, while
    // -32768.5 becomes -32769 and does not.
    const double kept = Form<T>::round(value);
    return kept >= double(std::numeric_limits<T>::lowest()) &&
           kept <= double(std::numeric_limits<T>::max());
  });
}

// The value as its form holds it; the value fits.
double storableValue(Binary binary, double value) {
  return withBinary(binary, [value](auto t) {
    using T = decltype(t);
    // Converting a double that is out of T's range is undefined, hence the need to call
    // fitsStoredType first. For a Single this cast is also where the precision is reduced.
    return double(T(Form<T>::round(value)));
  });
}

// The value must already have gone through storableValue: the cast here cuts toward zero, so a raw
// -3.2 would be stored as -3 instead of -4.
void storeAs(std::string& buffer, const FieldDef& field, Binary binary, double value) {
  withBinary(binary, [&](auto t) { storeValue(buffer, field, decltype(t)(value)); });
}

void storeEmpty(std::string& buffer, const FieldDef& field, Binary binary) {
  withBinary(binary, [&](auto t) { storeValue(buffer, field, Form<decltype(t)>::empty()); });
}

// The stored number, or false when it counts as empty.
bool readNumber(const std::string& buffer, const FieldDef& field, Binary binary, double& value) {
  return withBinary(binary, [&](auto t) {
    using T = decltype(t);
    // value is set even when the result is false, and then holds the empty mark; callers must go
    // by the result.
    const T v = storedValue<T>(buffer, field);
    value = double(v);
    return !Form<T>::isEmpty(v);
  });
}

// A blank text stores the empty mark without a check against the limits, so a field whose minimum
// is above 0 can still be left empty.
void packNumber(const FieldDef& field, Binary binary, std::string& text, std::string& buffer,
                int16_t& outOfRange) {
  if (console::isBlank(text)) {
    storeEmpty(buffer, field, binary);
    return;
  }
  // The parser rewrites what it is given, so it works on a copy; a refused entry stays on display
  // as it was typed.
  std::string cleaned = text;
  if (fieldTypeInfo(FieldType(field.type)).currency) {
    // The field's own symbol (cut where it had no room) ends just before the digits; its
    // D or E is no exponent.
    std::string s = console::trimRight({field.currencySymbol, sizeof field.currencySymbol});
    const std::string before =
        console::trimRight(cleaned.substr(0, cleaned.find_first_of("0123456789")));
    // formatFieldNumber may have cut the end of the symbol, so ever shorter beginnings of it are
    // tried. With the symbol DM, "-DM 12.50" becomes "-   12.50" and reads as -12.5; left in, the
    // D would reach the number parser. Blanks of equal length replace it, and the sign in front
    // survives.
    for (; !s.empty(); s.pop_back()) {
      if (!before.ends_with(s)) continue;
      cleaned.replace(before.size() - s.size(), s.size(), s.size(), ' ');
      break;
    }
  }
  int16_t error = 0;
  double value = 0;
  parseNumberText(cleaned, error, value);  // a rejected text reads as 0
  // The limits apply to the value as typed, before rounding: with a maximum of 10, an Integer
  // field refuses 10.5 although it would be stored as 10.
  if (value > field.maximum || value < field.minimum || !fitsStoredType(binary, value)) {
    outOfRange = -1;
    return;
  }
  // The field shows what is stored (-3.2 in an Integer field becomes -4), not the typing.
  const double kept = storableValue(binary, value);
  // The text's own decimals do not limit what is stored: 1.239 in a Double field with two decimals
  // is kept as 1.239.
  formatFieldNumber(kept, field, text);
  storeAs(buffer, field, binary, kept);
}

// ---- Dates ------------------------------------------------------------------------------

// A cleared date: nothing typed but the separators and the template's century.
bool blankDate(const std::string& text) {
  // normaliseDateText puts "19" into an empty year, so a year of just "19" has to count as not
  // typed. A month or day alone makes the date not blank.
  const std::string year = trimmedBoth(piece(text, 7, 10));
  return trimmedBoth(piece(text, 1, 2)).empty() && trimmedBoth(piece(text, 4, 5)).empty() &&
         (year.empty() || year == "19");
}

int16_t clampedDay(double limit) {
  // Written as a negated comparison because NaN fails every comparison. Clamping comes before the
  // cast, so a limit of 1000000 is shown as the date of day 32767.
  if (!(limit >= -32768)) return -32768;  // NaN too
  if (limit > 32767) return 32767;
  return int16_t(std::lround(limit));
}

void packDate(const FieldDef& field, FieldType type, std::string& text, std::string& buffer,
              int16_t& outOfRange) {
  // Must come first: the blank test and the comparison with the regenerated date both need leading
  // zeros and separators in place. The text keeps this shape even when the date is then refused.
  normaliseDateText(text);
  if (blankDate(text)) {
    storeValue(buffer, field, kEmptyDay);
    return;
  }
  const bool dmy = fieldTypeInfo(type).dayFirst;
  const int16_t d = dmy ? console::dayNumberDMY(text) : console::dayNumber(text);
  const std::string t = dmy ? console::dateStringDMY(d) : console::dateString(d);
  // A date that does not exist (02-30) comes back as another one.
  if (fitted(t, int16_t(text.size())) != text) outOfRange = -1;
  if (d > field.maximum || d < field.minimum) outOfRange = -1;
  // Relies on packField having set outOfRange to 0 before the call.
  if (outOfRange == 0) storeValue(buffer, field, d);
}

std::string limitText(FieldType type, double limit) {
  if (!isDateType(type)) return console::numberText(limit, significantDigits(type));
  return fieldTypeInfo(type).dayFirst ? console::dateStringDMY(clampedDay(limit))
                                      : console::dateString(clampedDay(limit));
}

}  // namespace

// Storage decisions go by this type, since the row of Calculated itself has no binary form and no
// byte count. The result type is not resolved a second time.
FieldType effectiveType(const FieldDef& field) {
  return FieldType(field.type == int16_t(FieldType::Calculated) ? field.resultType : field.type);
}

// Both columns belong to the field: 10 to 14 is 5 cells.
int16_t fieldWidth(const FieldDef& field) { return int16_t(field.rightCol - field.leftCol + 1); }

bool numericType(FieldType type) { return fieldTypeInfo(type).stored == StoredAs::Number; }

bool isDateType(FieldType type) { return fieldTypeInfo(type).stored == StoredAs::DayNumber; }

InputClass inputClassOf(FieldType type) { return fieldTypeInfo(type).input; }

int16_t firstTypedPosition(FieldType type) {
  const std::span<const Stretch> typed = typedStretches(type);
  return typed.empty() ? int16_t(1) : int16_t(typed.front().from);
}

// Starts with all positions fixed and opens the typed stretches. For Zip that gives five typed,
// one fixed and four typed. The table's compile-time check keeps the stretches inside the blank
// text, so the index cannot run out.
std::string maskOf(FieldType type) {
  std::string mask(blankTemplate(type).size(), kFixed);
  for (const Stretch& s : typedStretches(type))
    for (int p = s.from; p <= s.to; ++p) mask[size_t(p - 1)] = kTyped;
  return mask;
}

std::string blankTemplate(FieldType type) { return fieldTypeInfo(type).blank; }

// Positions outside the mask are not fixed, so a type with an empty mask has none.
bool fixedAt(const std::string& mask, int pos) {
  return pos >= 1 && size_t(pos) <= mask.size() && mask[size_t(pos - 1)] == kFixed;
}

void putMaskCharacters(FieldType type, std::string& text) {
  const std::string blank = blankTemplate(type);
  const std::string mask = maskOf(type);
  for (size_t i = 0; i < mask.size() && i < text.size(); ++i)
    if (mask[i] == kFixed) text[i] = blank[i];
  // The century lies in a typed stretch, so the loop above does not restore it.
  if (isDateType(type) && piece(text, 7, 8) == "  ") putAt(text, 7, "19");
}

char filterKey(InputClass cls, int16_t key, const std::string& text, int pos,
               const char twoState[2]) {
  // Besides refusing control and extended keys, this keeps 0 away from strchr, which would find it
  // as the set's terminator.
  if (key < 32 || key > 254) return 0;
  const char c = char(key);
  auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch; };
  auto oneOf = [c](const char* set) { return std::strchr(set, c) != nullptr; };
  switch (cls) {
    case InputClass::Any: return c;
    case InputClass::Upper: return upper(c);
    case InputClass::CapitalWords:
      // A letter is raised at the start or after a blank: at position 6 of "john smith" the
      // character before is the blank, so s becomes S.
      return pos <= 1 || (size_t(pos - 1) <= text.size() && text[size_t(pos - 2)] == ' ') ? upper(c) : c;
    case InputClass::Digits: return oneOf(" +-1234567890") ? c : 0;
    case InputClass::Reals: return oneOf(" +-.1234567890EeDd") ? c : 0;
    case InputClass::Currency: return oneOf(" $+-,.1234567890") ? c : 0;
    case InputClass::TwoState:
      // With the characters Y and N, a space gives Y when the text starts with N, and N otherwise,
      // also for a blank field.
      if (c == ' ') return !text.empty() && text[0] == twoState[1] ? twoState[0] : twoState[1];
      // The key is raised before it is compared, so a letter in twoState is matched only if it is
      // a capital.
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
  if (numericType(type) && readNumber(buffer, field, fieldTypeInfo(type).binary, value))
    return true;
  // readNumber may have left the empty mark in value, so it is cleared again.
  value = 0;
  return false;
}

// Checks only that the form can hold the value, not the field's minimum and maximum, and leaves
// the display text alone; unpackFields brings that up to date.
bool storeNumber(std::string& buffer, const FieldDef& field, double value) {
  const FieldType type = effectiveType(field);
  // A date takes its day number in its binary Int16.
  if (!numericType(type) && !isDateType(type)) return false;
  const Binary binary = fieldTypeInfo(type).binary;
  if (!fitsStoredType(binary, value)) return false;
  storeAs(buffer, field, binary, storableValue(binary, value));
  return true;
}

void packField(int16_t slot, FormStrings& strings, const FieldTable& table, int16_t& outOfRange) {
  outOfRange = 0;
  const FieldDef& field = table[size_t(slot)];
  std::string& text = strings[size_t(slot)][0];
  std::string& buffer = recordBuffer(strings);
  const FieldType type = effectiveType(field);
  const FieldTypeInfo& info = fieldTypeInfo(type);
  if (info.stored == StoredAs::Number) return packNumber(field, info.binary, text, buffer, outOfRange);
  if (info.stored == StoredAs::DayNumber) return packDate(field, type, text, buffer, outOfRange);
  if (info.stored == StoredAs::Nothing) return;
  if (info.stored == StoredAs::Digits) {
    std::string digits;
    // "(212) 555-0123" is stored as "2125550123". Places left blank are stored as blanks, so the
    // byte count stays fixed and later stretches keep their offsets.
    for (const Stretch& s : typedStretches(type)) digits += piece(text, s.from, s.to);
    return storeBytes(buffer, field, digits.data(), digits.size());
  }
  if (info.input == InputClass::CapitalWords) console::capitalizeWords(text);
  if (info.input == InputClass::Upper)
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
  // The text is written at its full length, after any change of case, so it must be no wider than
  // the field's place or it runs into the bytes behind it.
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
    const FieldTypeInfo& info = fieldTypeInfo(type);
    if (info.stored == StoredAs::Nothing) continue;  // a memo's text is not in the record
    const int16_t width = fieldWidth(field);
    std::string& text = strings[size_t(v)][0];
    // formatFieldNumber takes the width from the text's length, so the text must be brought to
    // size before it is called.
    if (text.size() != size_t(width)) text.assign(size_t(width), ' ');
    if (info.stored == StoredAs::Number) {
      double value = 0;
      if (readNumber(buffer, field, info.binary, value)) formatFieldNumber(value, field, text);
      else text.assign(size_t(width), ' ');
    } else if (info.stored == StoredAs::DayNumber) {
      const int16_t day = storedValue<int16_t>(buffer, field);
      // An empty date shows its separators and century, whereas an empty number shows only blanks.
      text = fitted(isEmptyDay(day)  ? blankTemplate(type)
                    : info.dayFirst ? console::dateStringDMY(day)
                                    : console::dateString(day),
                    width);
    } else if (info.stored == StoredAs::Digits) {
      std::string shown = fitted(blankTemplate(type), width);
      // The byte count is the sum of the stretches, 3 + 3 + 4 = 10 for a Phone, whatever the
      // width. storedBytes returns that many bytes even from a short buffer, so the substr calls
      // below stay in range.
      const std::string digits = storedBytes(buffer, field, size_t(info.storedBytes(width)));
      size_t next = 0;
      for (const Stretch& s : typedStretches(type)) {
        putAt(shown, s.from, digits.substr(next, size_t(s.length())));
        next += size_t(s.length());
      }
      text = shown;
    } else {
      // Reads storedLength bytes, which may differ from the width on screen; the text is then cut
      // or padded to fit.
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
    // Rows and columns count from 1 in the field and from 0 for the cursor.
    vpc::setCursor(vpc::activePage(), field.row - 1, field.leftCol - 1);
    console::printAtCursor(strings[size_t(b)][0], 255);
  }
}

void formatFieldNumber(double value, const FieldDef& field, std::string& text) {
  const FieldType type = effectiveType(field);
  // The incoming text supplies only the width; its contents are ignored.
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
  // For a width of 10 and two decimals the picture is "######,.##", the comma asking for grouping;
  // a currency field gets "$$####,.##". With no decimals the comma takes the last place.
  std::string picture(size_t(n), '#');
  if (d > 0) {
    picture[size_t(n - d - 2)] = ',';
    picture[size_t(n - d - 1)] = '.';
  } else {
    picture[size_t(n - 1)] = ',';
  }
  const bool currency = fieldTypeInfo(type).currency;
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
  // Say formatNumber gave "   -$12.50" and the symbol is DM. The sign is "-", room is 4 + 1 - 1 =
  // 4, and "DM " fits, giving " -DM 12.50", again 10 wide. Room is at least 1, so the symbol's
  // first character is kept.
  const std::string sign = text.substr(lead, dollar - lead);
  const size_t room = dollar + 1 - sign.size();
  s.resize(std::min(s.size(), room));
  text = std::string(room - s.size(), ' ') + sign + s + text.substr(dollar + 1);
}

void parseNumberText(std::string& text, int16_t& error, double& value) {
  std::string kept;
  for (char c : text)
    if (std::strchr("+-.1234567890EeDd", c) != nullptr && c != '\0') kept += c;
  // "$1,234.50" becomes "1234.50" and two blanks; grouping commas have to go before the number is
  // read.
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
  // Worked on at ten characters or more, so that the fixed positions below exist, and cut back to
  // the original length at the end.
  std::string t = fitted(text, int16_t(std::max<size_t>(length, 10)));
  for (int at : {1, 4}) {
    const std::string pair = trimmedBoth(piece(t, at, at + 1));
    if (pair.size() == 1) putAt(t, at, "0" + pair);
    putAt(t, at + 2, "-");
  }
  const std::string year = trimmedBoth(t.substr(6));
  // "19" and "20" are left as a century still to be completed. "3 -5 -85  " ends up as
  // "03-05-1985", and an empty year becomes "19  ".
  if (year.size() < 4 && year != "19" && year != "20") putAt(t, 7, fitted("19" + year, 4));
  t.resize(length);
  text = t;
}

// The limits are formatted by the effective type, so a date field shows them as dates in its own
// order of day and month.
std::string rangeMessage(const FieldDef& field, const std::string& text) {
  const FieldType type = effectiveType(field);
  return "Value out of range!  " + std::string(3, char(196)) + char(16) + "(" + text + ")" +
         char(13) + limitText(type, field.minimum) + " .. " + limitText(type, field.maximum);
}

}  // namespace formedit
