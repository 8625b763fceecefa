// The evaluator decides "is this the number's own text" without formatting in the common
// case; that shortcut must agree with the free-format text the console helpers write.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "console/numbers.h"
#include "forms/evaluate_internal.h"

namespace {

using evaluate::detail::isFormattedNumberText;
using evaluate::detail::isNumberText;
using evaluate::detail::numberTextOf;

// Asks only that both functions give the same answer, so a text that both reject passes as well.
void expectAgreement(const std::string& text) {
  EXPECT_EQ(isFormattedNumberText(text), isNumberText(text)) << '"' << text << '"';
}

TEST(EvaluateNumberText, ShortcutAgreesOnHandPickedTexts) {
  // Many of these come in pairs on either side of a limit, such as 15 and 16 digits, and some,
  // such as "5-3", are not numbers at all.
  for (const char* text :
       {"0", "5", "-5", ".5", "-.5", "0.5", "5.", "5.50", "00", "-0", "-", ".", "+5", "12.5",
        "123456789012345", "1234567890123456", "100000000000000", "1000000000000000",
        "99999999999999.9", ".00001", ".000001", ".000012345", "1E+15", "1E+20", "-2.5E-07",
        "1E20", "1E-05", "1.23456789012345", "1.234567890123456", "3.14159265358979",
        "3.141592653589793", "1D+20", "5-3", "1.5.5"}) {
    expectAgreement(text);
  }
}

TEST(EvaluateNumberText, ShortcutAgreesAcrossMagnitudes) {
  // The fixed seed repeats the same values on every run, so a failure can be reproduced.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int exponent = -9; exponent <= 18; ++exponent) {
    for (int i = 0; i < 50; ++i) {
      double value = mantissa(random) * std::pow(10.0, exponent);
      for (int digits : {1, 3, 15, 17}) {
        // Rounds to the given count of significant digits: for 123.456 with 3 digits the exponent
        // is 2, the scale 1 and the result 123.
        double scale = std::pow(10.0, digits - 1 - exponent);
        double rounded = std::round(value * scale) / scale;
        for (double v : {rounded, -rounded}) {
          std::string text = numberTextOf(v);
          EXPECT_TRUE(isNumberText(text)) << text;
          // An extra digit may or may not leave a number's own text: 12 becomes 120, which is one,
          // but .5 becomes .50, which is not. Hence only agreement is checked here.
          expectAgreement("0" + text);
          expectAgreement(text + "0");
          expectAgreement(text + "1");
        }
      }
    }
  }
}

TEST(EvaluateNumberText, WholeNumbersAsTheFreeFormatTextWritesThem) {
  for (double v : {0.0, -0.0, 1.0, -7.0, 10.0, 1000.0, 120.0, 2147483647.0, -2147483648.0,
                   9007199254740992.0, 999999999999999.0, -999999999999999.0, 1e15, -1e15,
                   1e16, 123456789012345678.0}) {
    std::string text = console::numberText(v);
    // The console text can carry a blank in the place of the sign, which the evaluator's text
    // lacks, so it is cut off before comparing.
    EXPECT_EQ(text.substr(text[0] == ' ' ? 1 : 0), numberTextOf(v)) << v;
  }
}

}  // namespace
