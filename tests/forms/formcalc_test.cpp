// Calculated fields on small forms built in memory: names compiled into tokens, numeric,
// date and text results, the limits, chains and cycles of formulas, tokens that name no
// field, and the fields of the form being edited drawn again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/formcalc.h"
#include "platform/headless.h"

namespace {

using formedit::FieldDef;
using formedit::FieldType;
using formedit::fieldToken;

// Describes one field for form(). An empty formula makes a plain field. The result type sizes the
// stored value only when the type is Calculated; a field of another type can have a formula too
// and then stores by its own type.
struct Spec {
  const char* name;
  FieldType type;
  int width;
  int stored = 0;  // 0: the type's own size (the width for texts)
  const char* formula = "";
  FieldType result = FieldType::Text;  // for Calculated fields
  double minimum = -1e9, maximum = 1e9;
};

// form() passes the result type for a Calculated field, since Calculated itself would fall to the
// default and get its display width as its size.
int storedSize(FieldType t, int width) {
  switch (t) {
    case FieldType::Integer: case FieldType::Date: case FieldType::DateDMY: return 2;
    case FieldType::Single: case FieldType::LongInteger: return 4;
    case FieldType::Double: case FieldType::Currency: return 8;
    default: return width;
  }
}

class Calc : public ::testing::Test {
 protected:
  void SetUp() override { headless::start(); }
  void TearDown() override { headless::stop(); }

  // One form at slot 0, a field a row from row 2 on, column 10; blank texts and buffer,
  // numbers empty; the formulas compiled as the form file loader does.
  void form(const std::vector<Spec>& specs, int chainedAfter = 0) {
    // Slot 0 is the form's header, and a chained form needs one more slot for its own. With three
    // fields and chainedAfter 2 the slots are header, 1, 2, header at 3, field at 4.
    table.assign(specs.size() + 1 + (chainedAfter ? 1 : 0), FieldDef{});
    strings.assign(table.size(), {});
    int pos = 1, slot = 1;
    for (size_t k = 0; k < specs.size(); ++k, ++slot) {
      if (chainedAfter && int(k) == chainedAfter) {
        table[size_t(slot)].bufferPos = int16_t(specs.size() - k);  // a header: its count
        ++slot;
      }
      const Spec& s = specs[k];
      FieldDef& f = table[size_t(slot)];
      f.type = int16_t(s.type);
      f.resultType = int16_t(s.result);
      f.row = int16_t(2 + slot);
      f.leftCol = 10;
      f.rightCol = int16_t(10 + s.width - 1);
      const FieldType stored = s.type == FieldType::Calculated ? s.result : s.type;
      f.storedLength = int16_t(s.stored ? s.stored : storedSize(stored, s.width));
      f.decimals = -1;
      f.minimum = s.minimum;
      f.maximum = s.maximum;
      std::memset(f.fieldName, ' ', sizeof f.fieldName);
      std::memcpy(f.fieldName, s.name, std::strlen(s.name));
      // Positions count from 1 and run on through a chained form, as both forms share one record
      // buffer.
      f.bufferPos = int16_t(pos);
      pos += f.storedLength;
      strings[size_t(slot)][0] = std::string(size_t(s.width), ' ');
    }
    table[0].bufferPos = int16_t(chainedAfter ? chainedAfter : specs.size());  // field count
    strings[0][0] = std::string(size_t(pos - 1), ' ');
    // A second pass, because compileFormula looks names up in the table: "Net+Tax" may stand
    // before the field Tax, so all names must be in place first.
    for (size_t k = 0, slot = 1; k < specs.size(); ++k, ++slot) {
      if (chainedAfter && int(k) == chainedAfter) ++slot;
      strings[slot][2] = specs[k].formula;
      if (!strings[slot][2].empty()) formedit::compileFormula(strings[slot][2], table);
    }
    // The buffer was filled with blanks, which would read as 8224 in a two-byte integer, so these
    // fields get the empty marker. Other numeric fields keep the blanks, and a test must put a
    // value into them before a formula reads them.
    for (size_t s = 1; s < table.size(); ++s)
      if (table[s].type == int16_t(FieldType::Integer) || table[s].type == int16_t(FieldType::Date))
        put<int16_t>(int16_t(s), formedit::kEmptyInteger);
  }

  // T must have the field's stored size, or the copy runs into the next field. memcpy is used
  // because a field may start at an odd address. The display text stays as it was.
  template <class T>
  void put(int16_t slot, T v) {
    std::memcpy(strings[0][0].data() + table[size_t(slot)].bufferPos - 1, &v, sizeof v);
  }
  template <class T>
  T stored(int16_t slot) const {
    T v;
    std::memcpy(&v, strings[0][0].data() + table[size_t(slot)].bufferPos - 1, sizeof v);
    return v;
  }
  // A text field as the form editor leaves it: display text and stored bytes alike.
  void putText(int16_t slot, std::string text) {
    // That many bytes are then replaced in the buffer, so this suits only fields whose stored
    // length equals their display width.
    text.resize(size_t(table[size_t(slot)].rightCol - table[size_t(slot)].leftCol + 1), ' ');
    strings[size_t(slot)][0] = text;
    strings[0][0].replace(size_t(table[size_t(slot)].bufferPos - 1), text.size(), text);
  }
  std::string shown(int16_t slot) const { return strings[size_t(slot)][0]; }
  void changed(int16_t slot, int16_t formStart = 0) {
    formedit::recalcDependents(formStart, slot, strings, table);
  }

  formedit::FieldTable table;
  formedit::FormStrings strings;
};

TEST_F(Calc, NamesBecomeTokensButNeverInsideATokenPutInBefore) {
  // Field 2 is named "F" and field 3 "1": both would match inside field 1's token.
  form({{"Qty", FieldType::Integer, 6}, {"F", FieldType::Integer, 6}, {"1", FieldType::Integer, 6},
        {"Sum", FieldType::Integer, 6, 0, "Qty + F + 1"}});
  EXPECT_EQ(strings[4][2], fieldToken(1) + " + " + fieldToken(2) + " + " + fieldToken(3));
  EXPECT_EQ(fieldToken(12), "F 12" + std::string(19, ' '));
}

// A result outside the field's limits or its type's range becomes 0 and is not cut to the nearest
// limit: 3 * 2.5 = 7.5 under a maximum of 5 stores 0, and so does 40 * 1000 in two bytes, though
// its limits allow 40000.
TEST_F(Calc, NumericResultsAreStoredByTheFieldsType) {
  const struct {
    const char* what;
    FieldType type;
    const char* formula;
    double qty, minimum, maximum;
    double want;  // the stored value
  } cases[] = {
      {"a product", FieldType::Double, "Qty*Price", 3, -1e9, 1e9, 7.5},
      {"an empty integer counts 0", FieldType::Double, "Empty+Price", 3, -1e9, 1e9, 2.5},
      {"integer rounded down", FieldType::Integer, "Qty+0.7", 3, -1e9, 1e9, 3},
      {"negative rounded down", FieldType::Integer, "0-Qty-0.2", 3, -1e9, 1e9, -4},
      {"halves to even", FieldType::LongInteger, "Qty-0.5", 3, -1e9, 1e9, 2},
      {"and up to even", FieldType::LongInteger, "Qty+0.5", 3, -1e9, 1e9, 4},
      {"above the maximum", FieldType::Double, "Qty*Price", 3, 0, 5, 0},
      {"below the minimum", FieldType::Double, "0-Qty", 3, 0, 5, 0},
      {"limits 0..0 give 0", FieldType::Double, "Qty", 3, 0, 0, 0},
      {"a failed evaluation gives 0", FieldType::Double, "Qty/0", 3, -1e9, 1e9, 0},
      {"beyond a 2-byte integer", FieldType::Integer, "Qty*1000", 40, -1e9, 1e9, 0},
      {"beyond a 4-byte integer", FieldType::LongInteger, "Qty*1000000000", 40, -1e12, 1e12, 0},
      {"beyond a single", FieldType::Single, "Qty*1E300", 3, -1e308, 1e308, 0},
  };
  for (const auto& c : cases) {
    // A new form for each row. Out starts as blank bytes, so an expected 0 has to be stored by the
    // calculation.
    form({{"Qty", FieldType::Integer, 6}, {"Price", FieldType::Double, 8},
          {"Empty", FieldType::Integer, 6},
          {"Out", FieldType::Calculated, 10, 0, c.formula, c.type, c.minimum, c.maximum}});
    put<int16_t>(1, int16_t(c.qty));
    put<double>(2, 2.5);
    changed(1);
    // Rows that do not name Qty, such as Empty+Price, are calculated only by this second change.
    changed(2);
    const double got = c.type == FieldType::Integer       ? stored<int16_t>(4)
                       : c.type == FieldType::LongInteger ? stored<int32_t>(4)
                       : c.type == FieldType::Single      ? stored<float>(4)
                                                          : stored<double>(4);
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST_F(Calc, ResultsAreShownAndDrawnOnTheCurrentFormOnly) {
  // The closing 2 ends the first form after Twice, so Later is slot 4, behind a second header.
  // Both are calculated, 21 giving 42 and 63, but only Twice is drawn. Slot n stands on screen row
  // n + 2.
  form({{"Qty", FieldType::Integer, 6}, {"Twice", FieldType::Integer, 6, 0, "Qty*2"},
        {"Later", FieldType::Integer, 6, 0, "Qty*3"}},
       2);
  put<int16_t>(1, 21);
  changed(1);
  EXPECT_EQ(shown(2), "    42");
  EXPECT_EQ(shown(4), "    63");
  EXPECT_EQ(headless::textAt(4, 10, 6), "    42");
  EXPECT_EQ(headless::textAt(6, 10, 6), std::string(6, ' ')) << "a field of the chained form";
}

TEST_F(Calc, DatesAndTextsInNumericFormulas) {
  form({{"Start", FieldType::Date, 10}, {"Due", FieldType::Date, 10, 0, "Start+30"},
        {"Name", FieldType::Text, 5}, {"IsSmith", FieldType::Integer, 6, 0, "Name=\"Smith\""},
        {"Digits", FieldType::DigitText, 4}, {"Plus", FieldType::Integer, 6, 0, "Digits+1"}});
  // Day 1 is 01-01-1980, so 100 + 30 is day 130, the 9th of May in that leap year.
  put<int16_t>(1, 100);
  changed(1);
  EXPECT_EQ(stored<int16_t>(2), 130);
  EXPECT_EQ(shown(2), "05-09-1980");
  // A true comparison gives -1 and a false one 0.
  putText(3, "Smith");
  changed(3);
  EXPECT_EQ(stored<int16_t>(4), -1) << "a text compared goes in quotes";
  putText(3, "Jones");
  changed(3);
  EXPECT_EQ(stored<int16_t>(4), 0);
  putText(5, "41");
  changed(5);
  EXPECT_EQ(stored<int16_t>(6), 42) << "a text not compared stands as it is";
}

// A formula that is one field name copies it, and only while the target is blank; a formula with
// joined parts is made anew when a part changes. Joining drops the blanks that fill each field:
// "Lee   " and "Ann   " give "LEE, ANN", padded to 14.
TEST_F(Calc, TextResultsCopyWhileBlankAndJoinAlways) {
  form({{"First", FieldType::Text, 6}, {"Last", FieldType::Text, 6},
        {"Copy", FieldType::Text, 6, 0, "First"},
        {"Full", FieldType::UpperText, 14, 0, "Last \", \" First"}});
  putText(1, "Ann");
  putText(2, "Lee");
  changed(1);
  EXPECT_EQ(shown(3), "Ann   ");
  EXPECT_EQ(shown(4), "LEE, ANN      ");
  EXPECT_EQ(strings[0][0].substr(size_t(table[4].bufferPos - 1), 14), "LEE, ANN      ");
  putText(1, "Bo");
  changed(1);
  EXPECT_EQ(shown(3), "Ann   ") << "the copy is made only into a blank field";
  EXPECT_EQ(shown(4), "LEE, BO       ");
}

// Slots 10 and 12 have tokens that begin like slot 1's, "F 1". A change of slot 1 must match the
// whole number: Ten and Twelve stay empty, while One takes the empty A1 as 0 and gets 1.
TEST_F(Calc, AChangeReachesOnlyTheFieldsThatNameIt) {
  std::vector<Spec> specs;
  static const char* names[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10", "A11", "A12"};
  for (const char* n : names) specs.push_back({n, FieldType::Integer, 6});
  specs.push_back({"Ten", FieldType::Integer, 6, 0, "A10+1"});
  specs.push_back({"Twelve", FieldType::Integer, 6, 0, "A12+1"});
  specs.push_back({"One", FieldType::Integer, 6, 0, "A1+1"});
  form(specs);
  changed(1);
  EXPECT_EQ(stored<int16_t>(13), formedit::kEmptyInteger);
  EXPECT_EQ(stored<int16_t>(14), formedit::kEmptyInteger);
  EXPECT_EQ(stored<int16_t>(15), 1);
}

TEST_F(Calc, ChainsFollowAndCyclesEnd) {
  // Total depends on Net and Tax, Tax on Net: Total must see the new Tax.
  form({{"Qty", FieldType::Integer, 6}, {"Net", FieldType::Integer, 6, 0, "Qty*10"},
        {"Total", FieldType::Integer, 6, 0, "Net+Tax"}, {"Tax", FieldType::Integer, 6, 0, "Net/10"},
        {"Ping", FieldType::Integer, 6, 0, "Pong+Qty"}, {"Pong", FieldType::Integer, 6, 0, "Ping+1"}});
  put<int16_t>(1, 5);
  // Net becomes 50, Tax 5 and then Total 55, although Total has a lower slot than Tax. Ping and
  // Pong name each other, and each is calculated once per change, which ends the cycle.
  changed(1);
  EXPECT_EQ(stored<int16_t>(2), 50);
  EXPECT_EQ(stored<int16_t>(4), 5);
  EXPECT_EQ(stored<int16_t>(3), 55);
  EXPECT_EQ(stored<int16_t>(5), 5) << "Ping from the old (empty) Pong";
  EXPECT_EQ(stored<int16_t>(6), 6) << "Pong once, from the new Ping";
  // Now Pong is the changed field: Ping becomes 6 + 5 = 11, and Pong keeps 6 rather than taking
  // 12.
  changed(6);
  EXPECT_EQ(stored<int16_t>(5), 11);
  EXPECT_EQ(stored<int16_t>(6), 6) << "the field that changed is not computed again";
}

TEST_F(Calc, TokensThatNameNoFieldStayText) {
  // "F 9" names no field (there are 3) and "F 0" the header; the first ends the formula,
  // where a token's 23 characters would run past its end.
  form({{"Name", FieldType::Text, 5}, {"Label", FieldType::Text, 12, 0, "Name \" F 0 F 9\""},
        {"Num", FieldType::Integer, 6, 0, "Name+F 9"}});
  putText(1, "Ab");
  changed(1);
  EXPECT_EQ(shown(2), "Ab F 0 F 9  ");
  EXPECT_EQ(stored<int16_t>(3), 0) << "a formula that does not evaluate gives 0";
  // Set directly, without compileFormula. The "F 1 " that remains still counts as field 1, so 1 +
  // 7 gives 8.
  strings[3][2] = "1+" + fieldToken(1).substr(0, 4);  // a token cut short by the end
  putText(1, "7");
  changed(1);
  EXPECT_EQ(stored<int16_t>(3), 8);
}

}  // namespace
