// The field conversions: a display text packed into the record buffer (canonical text,
// stored bytes, the range check), stored values shown again, number pictures with a
// currency sign, cleaning typed numbers and dates, and the range message.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "console/dates.h"
#include "console/keys.h"
#include "form_fixture.h"
#include "forms/fieldtypes.h"

namespace {

using formedit::FieldDef;
using formedit::FieldType;
using formtest::typed;

// Copies a value's in-memory bytes into a string, so an expected value can be compared with the
// record buffer byte for byte. The length is sizeof T, which is why the tables write
// bytesOf<int16_t>(3): a bare 3 is an int and would give four bytes where a 16-bit field stores
// two. T must be trivially copyable.
template <typename T>
std::string bytesOf(T value) {
  std::string out(sizeof value, '\0');
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}
// The argument is written month first whatever the field's type: the DateDMY row that packs
// "30-01-1990" expects dayBytes("01-30-1990").
std::string dayBytes(const char* date) { return bytesOf(console::dayNumber(date)); }

class CurrencyForm : public formtest::FormEditing {};

// Dates are 10 columns wide and phones 14 whatever the table row says; the other types take the
// row's width.
constexpr int kWidthOf(FieldType t, int width) {
  return t == FieldType::Date || t == FieldType::DateDMY ? 10 : t == FieldType::Phone ? 14 : width;
}

// One value packed into one field. Empty `bytes` means a refusal, which the test reads as
// outOfRange -1 and an untouched record buffer; otherwise outOfRange must be 0. A `decimals` of -1
// asks for the free format, without a fixed number of places.
struct PackCase {
  const char* what;
  FieldType type;
  int width, stored, decimals;
  double min, max;
  std::string shown;     // the display text packed
  std::string canonical; // the display text after packing
  std::string bytes;     // stored at the field's place; empty: nothing stored
};

const std::vector<PackCase>& packCases() {
  // Integer takes the floor (-3.2 gives -4, 3.7 gives 3), while LongInteger rounds halves to the
  // even neighbour (2.5 gives 2, 3.5 gives 4). Blank numbers and cleared dates store an empty
  // marker and pass even where the limits, such as 1 to 5, exclude it. An accepted number is set
  // to the right of its field; a refused one stays as typed, so "101" is still at the left.
  static const std::vector<PackCase> cases = {
      {"Integer rounds down", FieldType::Integer, 6, 2, -1, -1e9, 1e9, "  -3.2", "    -4", bytesOf<int16_t>(-4)},
      {"Integer 3.7", FieldType::Integer, 6, 2, -1, -1e9, 1e9, "3.7   ", "     3", bytesOf<int16_t>(3)},
      {"a blank between digits", FieldType::Integer, 6, 2, -1, -1e9, 1e9, " 1 2  ", "    12", bytesOf<int16_t>(12)},
      {"LongInteger halves to even", FieldType::LongInteger, 6, 4, -1, -1e9, 1e9, "2.5", "     2", bytesOf<int32_t>(2)},
      {"LongInteger 3.5", FieldType::LongInteger, 6, 4, -1, -1e9, 1e9, "3.5", "     4", bytesOf<int32_t>(4)},
      {"a blank Integer is empty", FieldType::Integer, 6, 2, -1, 1, 5, "      ", "      ", bytesOf<int16_t>(-32767)},
      {"a blank Double is empty", FieldType::Double, 8, 8, -1, 1, 5, "        ", "        ",
       bytesOf(formedit::kEmptyDoubleBits)},
      {"above the maximum", FieldType::Integer, 6, 2, -1, 0, 100, "101", "101   ", ""},
      {"beyond 16 bits within the limits", FieldType::Integer, 6, 2, -1, -1e9, 1e9, "40000", "40000 ", ""},
      {"beyond a single", FieldType::Single, 8, 4, -1, -1e300, 1e300, "1E39", "1E39    ", ""},
      {"grouped amount with a sign", FieldType::Double, 10, 8, 2, 0, 1e6, "$1,234.50", "  1,234.50", bytesOf(1234.5)},
      {"picture with currency", FieldType::Currency, 10, 8, 2, 0, 1e6, "1234.5", " $1,234.50", bytesOf(1234.5)},
      {"free format half", FieldType::Double, 6, 8, -1, 0, 1, "0.5", "    .5", bytesOf(0.5)},
      {"single with 7 digits", FieldType::Single, 8, 4, -1, 0, 1, ".1", "      .1", bytesOf(0.1f)},
      {"decimals wider than the field", FieldType::Double, 4, 8, 5, 0, 10, "2.5", " 2.5", bytesOf(2.5)},
      {"date", FieldType::Date, 10, 2, -1, -32000, 32000, "1 -2 -85  ", "01-02-1985", dayBytes("01-02-1985")},
      {"date that does not exist", FieldType::Date, 10, 2, -1, -32000, 32000, "02-30-1990", "02-30-1990", ""},
      {"date before the minimum", FieldType::Date, 10, 2, -1, 1, 32000, "12-31-1979", "12-31-1979", ""},
      {"a cleared date is empty", FieldType::Date, 10, 2, -1, 1, 32000, "  -  -19  ", "  -  -19  ",
       bytesOf<int16_t>(-32767)},
      {"day first", FieldType::DateDMY, 10, 2, -1, -32000, 32000, "30-01-1990", "30-01-1990",
       dayBytes("01-30-1990")},
      {"phone digits", FieldType::Phone, 14, 14, -1, 0, 0, "(217) 555-1234", "(217) 555-1234", "2175551234"},
      {"ssn digits", FieldType::Ssn, 11, 9, -1, 0, 0, "123-45-6789", "123-45-6789", "123456789"},
      {"zip digits", FieldType::Zip, 10, 9, -1, 0, 0, "62704-    ", "62704-    ", "62704    "},
      {"capital words", FieldType::CapitalText, 10, 10, -1, 0, 0, "ada byron ", "Ada Byron ", "Ada Byron "},
      {"upper text", FieldType::UpperText, 4, 4, -1, 0, 0, "il x", "IL X", "IL X"},
  };
  return cases;
}

// Each row gets a form of its own with a single field, which layOut places at the start of the
// record buffer; the stored bytes can therefore be read from offset 0.
TEST(PackField, StoresTheCanonicalValueOrRefusesIt) {
  for (const PackCase& c : packCases()) {
    FieldDef f = typed(c.type, 5, 10, kWidthOf(c.type, c.width), c.stored);
    f.decimals = int16_t(c.decimals);
    f.minimum = c.min;
    f.maximum = c.max;
    formedit::FieldTable table;
    formedit::FormStrings strings;
    formtest::layOut({f}, table, strings);
    // Filling the field's place with 'x' makes a write visible: after a refusal the buffer must
    // still hold these bytes.
    const std::string before(size_t(c.stored), 'x');
    formedit::recordBuffer(strings) = before;
    strings[1][0] = c.shown;
    // The display text has to be exactly as wide as the field, so the shorter inputs in the table
    // are padded with blanks: "2.5" in a 6-column field becomes "2.5   ".
    strings[1][0].resize(size_t(formedit::fieldWidth(f)), ' ');
    // 7 is neither result the test accepts, so the check fails if packField leaves the flag unset.
    int16_t outOfRange = 7;
    formedit::packField(1, strings, table, outOfRange);
    EXPECT_EQ(strings[1][0], c.canonical) << c.what;
    EXPECT_EQ(outOfRange, c.bytes.empty() ? -1 : 0) << c.what;
    const std::string& buffer = formedit::recordBuffer(strings);
    // A refusal compares the full stored length with the 'x' filling; a stored value compares just
    // as many bytes as the row lists.
    EXPECT_EQ(buffer.substr(0, c.bytes.empty() ? before.size() : c.bytes.size()),
              c.bytes.empty() ? before : c.bytes) << c.what;
  }
}

// The way back from packing: bytes are put straight into the record buffer and unpackFields has to
// produce the display text, right-aligned for numbers and with the mask characters put back for
// dates, phones and the like.
TEST(UnpackFields, StoredValuesShowAgainAndEmptyMarkersShowBlank) {
  struct Case {
    FieldType type;
    int width, decimals;
    std::string bytes, shown;
  };
  // Decimals of 0 bring in the grouping comma, so 1234 shows as " 1,234". Empty markers show as
  // blanks, a date's as its bare mask with the century. The Text row passes explicit lengths to
  // std::string, since a plain literal would end at the zero byte that has to survive the trip.
  const Case cases[] = {
      {FieldType::Integer, 6, -1, bytesOf<int16_t>(-32767), "      "},
      {FieldType::Integer, 6, 0, bytesOf<int16_t>(1234), " 1,234"},
      {FieldType::LongInteger, 8, -1, bytesOf<int32_t>(-2147483647), "        "},
      {FieldType::Single, 8, -1, bytesOf(formedit::kEmptySingleBits), "        "},
      {FieldType::Single, 10, -1, bytesOf(3.14159f), "   3.14159"},
      {FieldType::Double, 8, -1, bytesOf(-1.7976931348623157e308), "        "},
      {FieldType::Date, 10, -1, bytesOf<int16_t>(-32768), "  -  -19  "},
      {FieldType::Date, 10, -1, dayBytes("07-04-1990"), "07-04-1990"},
      {FieldType::DateDMY, 10, -1, dayBytes("07-04-1990"), "04-07-1990"},
      {FieldType::Phone, 14, -1, "2175551234", "(217) 555-1234"},
      {FieldType::Ssn, 11, -1, "123456789", "123-45-6789"},
      {FieldType::Zip, 10, -1, "627041234", "62704-1234"},
      {FieldType::Text, 6, -1, std::string("ab\0cd", 5), std::string("ab\0cd ", 6)},
  };
  for (const Case& c : cases) {
    // The stored length comes from the row's bytes, so a row needs as many bytes as its type
    // reads.
    FieldDef f = typed(c.type, 5, 10, c.width, int(c.bytes.size()));
    f.decimals = int16_t(c.decimals);
    formedit::FieldTable table;
    formedit::FormStrings strings;
    formtest::layOut({f}, table, strings);
    formedit::recordBuffer(strings) = c.bytes;
    // unpackFields reports the first and last field slots through these; with one field behind the
    // header in slot 0, both must come back as 1.
    int16_t first = 0, last = 0;
    formedit::unpackFields(first, last, strings, table);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(strings[1][0], c.shown) << int(c.type);
  }
}

// The symbol is laid over the picture so that it ends on the "$". For 12.5 in 10 columns the
// picture is "    $12.50"; "DM" and its blank take columns 3 to 5 and give "  DM 12.50".
TEST(FormatFieldNumber, PicturesAndCurrencySymbols) {
  struct Case {
    int width, decimals;
    const char* symbol;
    double value;
    const char* shown;
  };
  // A number too wide for its picture shows "%" and its last characters: 123456.00 in 6 columns
  // becomes "%56.00". The pound sign's literals are split in two because a hex escape takes in
  // every hex digit after it, and "\xA312" would be read as one number.
  const Case cases[] = {
      {10, 2, "", 1234.5, " $1,234.50"},   // picture $$####,.##
      {10, 2, "DM", 12.5, "  DM 12.50"},   // the symbol and its blank end on the "$"
      {10, 2, "DM", 1234.5, "DM1,234.50"}, // no room: the symbol's end lands on the "$"
      {10, 2, "\xA3", 12.5, "    \xA3" "12.50"},
      {10, 2, "US$", 12.5, "    $12.50"}, // a symbol with "$" leaves the "$"
      {10, 2, "DM", -12.5, " -DM 12.50"},  // the sign goes in front of the symbol
      {10, 2, "EUR", -12.5, "-EUR 12.50"},
      {10, 2, "\xA3", -12.5, "   -\xA3" "12.50"},
      {10, 2, "DM", -1234.5, "-D1,234.50"}, // no room: the symbol is cut, not the sign
      {6, 2, "DM", 123456.0, "%56.00"},     // an overflow shows no symbol
      {6, 2, "", 123456.0, "%56.00"},       // overflow sign
      {6, -1, "", 1e20, " 1E+20"},          // free format
      {4, -1, "", 123456.0, " 123"},        // free format cut to the width
  };
  for (const Case& c : cases) {
    FieldDef f = typed(FieldType::Currency, 1, 1, c.width, 8);
    f.decimals = int16_t(c.decimals);
    // The symbol is copied without a terminator into a zeroed array, so the zeros left behind it
    // mark its end. A symbol in the table must fit the array.
    std::memset(f.currencySymbol, 0, sizeof f.currencySymbol);
    std::memcpy(f.currencySymbol, c.symbol, std::strlen(c.symbol));
    // The text is handed over already at the field's width.
    std::string text(size_t(c.width), ' ');
    formedit::formatFieldNumber(c.value, f, text);
    EXPECT_EQ(text, c.shown) << c.symbol << " " << c.value;
  }
}

// What a Currency field shows is packed again at every form start: its symbol's D or E
// must not read as an exponent, nor the sign be lost under the symbol.
TEST_F(CurrencyForm, KeepsItsAmountAndSignAcrossFormStarts) {
  struct Case {
    const char* symbol;
    std::string typed, shown;
    double value;
  };
  // The field is 11 columns wide, one more than in the test above, so "-DM1,234.50" fits with its
  // sign and whole symbol.
  const Case cases[] = {
      {"DM", "-12.5", "  -DM 12.50", -12.5},  {"EUR", "1234.5", "EUR1,234.50", 1234.5},
      {"EUR", "-7", "  -EUR 7.00", -7},        {"DM", "-1234.5", "-DM1,234.50", -1234.5},
      {"D", "99", "     D99.00", 99},          {"", "-3", "     -$3.00", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    FieldDef f = typed(FieldType::Currency, 5, 10, 11, 8);
    f.decimals = 2;
    std::memset(f.currencySymbol, 0, sizeof f.currencySymbol);
    std::memcpy(f.currencySymbol, c.symbol, std::strlen(c.symbol));
    // The second field gives Tab somewhere to go; leaving the first one is what packs the typed
    // amount.
    form({f, typed(FieldType::Text, 6, 10, 4, 4)});
    // The rows share one fixture object, so the edit state of the row before has to be cleared.
    st = {};
    begin(1);
    type(c.typed);
    key(console::kKeyTab);
    EXPECT_EQ(text(1), c.shown);
    // The first pass checks the value stored by leaving the field, the second the value after one
    // form start has packed the shown text again. The last start is checked through the display
    // text below.
    for (int start = 0; start < 2; ++start) {
      EXPECT_EQ(stored(1, 8), bytesOf(c.value)) << "after form start " << start;
      begin(1);  // the display texts are packed again
    }
    EXPECT_EQ(text(1), c.shown);
  }
}

// Cleaning works in place and keeps the length: signs, commas, blanks and letters drop out, the
// rest closes up to the left, and blanks fill the end. A D is read as an exponent, so "2.5D2" is
// 250. Text without a number counts as 0 without an error, while 1E999 is too large for a double
// and sets the error with the value 0.
TEST(ParseNumberText, CleansAndReads) {
  struct Case {
    std::string in, cleaned;
    double value;
    int16_t error;
  };
  const Case cases[] = {
      {"$1,234.50 ", "1234.50   ", 1234.5, 0},
      {" 1 2 ", "12   ", 12, 0},
      {"2.5D2", "2.5D2", 250, 0},
      {"abc", "   ", 0, 0},
      {"1E999", "1E999", 0, -1},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    // Both start at values that no row expects, so each must be written by the call.
    int16_t error = 7;
    double value = -1;
    formedit::parseNumberText(text, error, value);
    EXPECT_EQ(text, c.cleaned) << c.in;
    EXPECT_EQ(value, c.value) << c.in;
    EXPECT_EQ(error, c.error) << c.in;
  }
}

// One-digit parts are zero-filled on either side of their blank, and blank separators become
// dashes. A year with only its century, "12-25-19  ", is left alone, while a wholly blank date
// gets the "19" back.
TEST(NormaliseDateText, OneDigitPartsAndShortYears) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 -2 -85  ", "01-02-1985"}, {" 7- 4-1990", "07-04-1990"},
      {"12-25-19  ", "12-25-19  "}, {"12 25 2001", "12-25-2001"},
      {"  -  -    ", "  -  -19  "},
  };
  for (const auto& [in, out] : cases) {
    std::string text = in;
    formedit::normaliseDateText(text);
    EXPECT_EQ(text, out) << in;
  }
}

TEST(RangeMessage, ShowsTheTextAndTheLimitsAfterALineBreak) {
  // The limits appear in the free format without padding, so 0.5 reads ".5", but the refused text
  // keeps its blanks between the brackets.
  FieldDef number = typed(FieldType::Integer, 1, 1, 6, 2);
  number.minimum = -5;
  number.maximum = 0.5;
  EXPECT_EQ(formedit::rangeMessage(number, "   101"),
            "Value out of range!  \xC4\xC4\xC4\x10(   101)\r-5 ..  .5");
  // For a date field the limits are day numbers shown as dates: 1 is 01-01-1980.
  FieldDef date = typed(FieldType::Date, 1, 1, 10, 2);
  date.minimum = 1;
  date.maximum = 1e9;  // beyond the day numbers: the date routine's overflow text
  EXPECT_EQ(formedit::rangeMessage(date, "x"),
            "Value out of range!  \xC4\xC4\xC4\x10(x)\r01-01-1980 .. %%%%%%%%%%");
}

TEST(FilterKey, InputClasses) {
  using formedit::InputClass;
  // The two characters a TwoState field may hold; the space bar switches between them.
  const char yn[2] = {'Y', 'N'};
  struct Case {
    InputClass cls;
    char key;
    std::string text;
    int pos;
    char got;
  };
  // A result of 0 means the key is refused. Positions count from 1, and CapitalWords looks at the
  // character before the position: in "a  " at 3 that is a blank, so 'b' becomes 'B'; in "ab " it
  // is a letter and 'b' stays. On a blank TwoState field the space bar gives the second character,
  // 'N'.
  const Case cases[] = {
      {InputClass::Digits, '7', "  ", 1, '7'},     {InputClass::Digits, 'a', "  ", 1, 0},
      {InputClass::Reals, 'e', "  ", 1, 'e'},      {InputClass::Currency, '$', "  ", 1, '$'},
      {InputClass::Currency, 'e', "  ", 1, 0},     {InputClass::Upper, 'q', "  ", 1, 'Q'},
      {InputClass::CapitalWords, 'b', "a  ", 3, 'B'}, {InputClass::CapitalWords, 'b', "ab ", 3, 'b'},
      {InputClass::TwoState, 'y', "N", 1, 'Y'},    {InputClass::TwoState, 'x', "N", 1, 0},
      {InputClass::TwoState, ' ', "N", 1, 'Y'},    {InputClass::TwoState, ' ', "Y", 1, 'N'},
      {InputClass::TwoState, ' ', " ", 1, 'N'},    {InputClass::Choice, 'a', " ", 1, 0},
  };
  // The key is widened through uint8_t, so a character above 127 would arrive as a positive code
  // and not as a negative one.
  for (const Case& c : cases)
    EXPECT_EQ(formedit::filterKey(c.cls, int16_t(uint8_t(c.key)), c.text, c.pos, yn), c.got)
        << int(c.cls) << " " << c.key;
}

}  // namespace
