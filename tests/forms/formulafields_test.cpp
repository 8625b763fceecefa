// Formula fields in the form editor: computed when a field they use is left (a TwoState
// field at each toggle), never when the form starts; a refused value computes nothing;
// a cycle of formulas ends; a token that names no field stays text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <string>
#include <vector>

#include "console/keys.h"
#include "form_fixture.h"
#include "forms/evaluate.h"
#include "forms/formcalc.h"
#include "forms/formedit.h"
#include "platform/headless.h"

namespace {

using formedit::FieldDef;
using formedit::FieldType;
using formtest::typed;
using namespace console;

constexpr int kLeft = 10;

// A field on its own row (slot k on row 4 + k), named, with a formula.
struct Spec {
  const char* name;
  FieldType type;
  int width;
  const char* formula = "";
  FieldType result = FieldType::Text;
};

int storedSize(FieldType t, int width) {
  switch (t) {
    case FieldType::Integer: case FieldType::Date: return 2;
    case FieldType::Double: return 8;
    default: return width;
  }
}

class Formulas : public formtest::FormEditing {
 protected:
  void fields(const std::vector<Spec>& specs) {
    std::vector<FieldDef> defs;
    for (size_t k = 0; k < specs.size(); ++k) {
      const Spec& s = specs[k];
      const FieldType stored = s.type == FieldType::Calculated ? s.result : s.type;
      FieldDef f = typed(s.type, int(5 + k), kLeft, s.width, storedSize(stored, s.width));
      std::memcpy(f.fieldName, s.name, std::strlen(s.name));
      f.resultType = int16_t(s.result);
      f.twoStateChars[0] = 'Y';
      f.twoStateChars[2] = 'N';
      defs.push_back(f);
    }
    form(defs);
    for (size_t k = 0; k < specs.size(); ++k) {
      strings[k + 1][2] = specs[k].formula;
      formedit::compileFormula(strings[k + 1][2], table);
    }
  }
  std::string onScreen(int slot) {
    const FieldDef& f = table[size_t(slot)];
    return headless::textAt(f.row, f.leftCol, f.rightCol - f.leftCol + 1);
  }
};

TEST_F(Formulas, AFieldLeftComputesItsDependantsAndTheFormStartDoesNot) {
  fields({{"Qty", FieldType::Integer, 6}, {"Price", FieldType::Double, 8},
          {"Total", FieldType::Calculated, 8, "Qty*Price", FieldType::Double}});
  table[2].minimum = 0;
  table[2].maximum = 100;
  text(1) = "3";
  text(2) = "2.5";
  begin(1);
  EXPECT_EQ(text(3), std::string(8, ' ')) << "not computed when the form starts";
  EXPECT_EQ(onScreen(3), std::string(8, ' '));
  type("4");
  EXPECT_EQ(text(3), std::string(8, ' ')) << "nor while typing";
  key(kKeyTab);
  EXPECT_EQ(text(3), "      10");
  EXPECT_EQ(onScreen(3), "      10") << "drawn on the form";
  type("999");
  key(kKeyTab);  // refused by Price's limits: nothing computed
  EXPECT_EQ(st.currentField, 2);
  EXPECT_EQ(text(3), "      10");
  type("2");
  key(kKeyTab);
  EXPECT_EQ(text(3), "       8");
}

TEST_F(Formulas, ATwoStateFieldComputesAtEachToggle) {
  fields({{"LD", FieldType::TwoState, 1}, {"Far", FieldType::Integer, 6, "LD=\"Y\""},
          {"Note", FieldType::Text, 4}});
  text(1) = "N";
  begin(1);
  key(' ');
  EXPECT_EQ(text(1), "Y");
  EXPECT_EQ(st.currentField, 1);
  EXPECT_EQ(text(2), "    -1") << "before the field is left";
  key(' ');
  EXPECT_EQ(text(2), "     0");
}

TEST_F(Formulas, ACycleEndsAndAStrayTokenStaysText) {
  fields({{"A", FieldType::Integer, 6}, {"B", FieldType::Integer, 6, "C+A"},
          {"C", FieldType::Integer, 6, "B+1"}, {"Name", FieldType::Text, 4},
          {"Label", FieldType::Text, 10, "Name \" F 9\""}, {"Num", FieldType::Integer, 6, "A+F 9"}});
  begin(1);
  type("5");
  key(kKeyTab);
  EXPECT_EQ(text(2), "     5") << "from the empty C";
  EXPECT_EQ(text(3), "     6");
  key(kKeyTab);  // into B and on: B is left unchanged, nothing computed
  EXPECT_EQ(st.currentField, 3);
  key(kKeyTab);
  type("Ab");
  key(kKeyTab);
  EXPECT_EQ(text(5), "Ab F 9    ") << "\"F 9\" names no field of the form";
  key(kKeyShiftTab);
  key(kKeyShiftTab);
  key(kKeyShiftTab);
  key(kKeyShiftTab);
  type("7");
  key(kKeyTab);
  std::string given = "7" + std::string(22, ' ') + "+F 9";  // A's value over its token
  double want = 0;
  evaluate::evaluateExpression(given, want);
  double got = 0;
  EXPECT_TRUE(formedit::storedNumber(formedit::recordBuffer(strings), table[6], got));
  EXPECT_EQ(got, std::floor(want)) << "\"F 9\" is left to the evaluator as text";
  EXPECT_EQ(text(2), "    13");
}

}  // namespace
