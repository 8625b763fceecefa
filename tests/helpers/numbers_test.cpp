/*
 * Checks the number helpers: factorials, reading a number from the start of a text, writing a
 * double as free-format text and fitting such text into a picture. numberText and formatNumber
 * form a chain, since the first writes the leading blank or minus sign and the exponent form that
 * the second reads. The tables hold the edge cases of each helper, and the last test runs the two
 * together.
 */
#include "console/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using console::factorial;
using console::formatNumber;
using console::leadingNumber;
using console::numberText;

// The result is as long as the picture. A number that does not fit keeps its rightmost characters
// behind a "%": 12345678 would be "12,345,678.00", and ten positions leave "%45,678.00". Rounding
// comes before the fit is judged, so 999999.5 fills "########," as "1,000,000" but overflows
// "#######,". A dollar sign floats up to the first digit with any minus sign before it.
TEST(FormatNumber, FollowsThePictureGrammar) {
  struct Case {
    const char* picture;
    const char* number;
    const char* expected;
  } cases[] = {
      // Decimals, grouping and rounding half up with carries.
      {"######,.##", " 1234.567", "  1,234.57"},
      {"######,.##", "-5", "     -5.00"},
      {"######,.##", " 999.999", "  1,000.00"},
      {"######,.##", " 12345678", "%45,678.00"},
      {"######,.##", " .005", "      0.01"},
      {"######,.##", " .004", "      0.00"},
      {"######,.##", " .995", "      1.00"},
      {"######,.##", " 0", "      0.00"},
      {"########,", " 999999.5", "1,000,000"},
      {"#######,", " 999999.5", "%000,000"},
      {"#####", " 99.5", "  100"},
      {"###", " .7", "  1"},
      {"###,##,.##", " 1234.5", "   1234.50"},  // two commas: no grouping
      {".##", " .25", ".25"},                    // no position for the "0"
      {".##", " 5.25", "%25"},
      // Dollar, fill and leading plus.
      {"$$####,.##", " 12.5", "    $12.50"},
      {"$$####,.##", "-12.5", "   -$12.50"},
      {"**####,.##", " 12.5", "*****12.50"},
      {"**$###,.##", " 12.5", "****$12.50"},
      {"+#####.##", " 12.5", "   +12.50"},
      {"+#####.##", "-12.5", "   -12.50"},
      // Exponents move the point.
      {"##########", " 1.5E+05", "    150000"},
      {"######.###", " 1.25D-02", "     0.013"},
      {"######.###", " 1.5E-07", "     0.000"},
      {"######.##", " 12.345E-01", "     1.23"},
      {"##,.##", " 1E+10", "%00.00"},
  };
  for (const Case& c : cases) {
    std::string result = formatNumber(c.picture, c.number);
    EXPECT_EQ(result, c.expected) << c.picture << " / " << c.number;
    EXPECT_EQ(result.size(), std::string(c.picture).size());
  }
}

// 170 is the last argument whose factorial a double can hold. 25! needs more than 53 significant
// bits, so the literal is itself rounded and the result must be that same double.
TEST(Factorial, GivesExactValuesInRangeAndMinusOneOutside) {
  EXPECT_EQ(factorial(0), 1);
  EXPECT_EQ(factorial(1), 1);
  EXPECT_EQ(factorial(2), 2);
  EXPECT_EQ(factorial(10), 3628800);
  EXPECT_EQ(factorial(25), 15511210043330985984000000.0);
  EXPECT_EQ(factorial(170), 7.257415615307998967396728e306);
  EXPECT_EQ(factorial(171), -1);
  EXPECT_EQ(factorial(-1), -1);
}

// The one reader behind stored numeric fields, the dial wait and the evaluator.
TEST(LeadingNumber, ReadsUpToTheFirstCharacterThatDoesNotFit) {
  // Leading blanks are skipped and D works like E in an exponent. An exponent without digits is
  // dropped, so "3e+" is 3, and a text without a leading number gives 0.
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"  5", 5},        {"12x", 12},      {"ab", 0},        {"   ", 0},
      {"-3", -3},        {"+7", 7},        {"2.5", 2.5},     {" .5s", 0.5},
      {"1.", 1},         {".", 0},         {"-", 0},         {"1e2", 100},
      {"1D-2", 0.01},    {"3e", 3},        {"3e+", 3},       {"e5", 0},
      {"1 2", 1},        {"- 1", 0},       {"1e999", HUGE_VAL}, {"1e-999", 0},
  };
  // The exact comparison also covers the overflow case: infinity equals itself, whereas a
  // difference between two infinities is not a number.
  for (const Case& c : cases) EXPECT_EQ(leadingNumber(c.text), c.expected) << '"' << c.text << '"';
}

// At most 15 significant digits are written, which turns 0.1 + 0.2 into " .3". A blank stands in
// for the plus sign and no zero comes before the point. Whole numbers change to exponent form at
// 1E+15, small ones below .00001.
TEST(NumberText, WritesTheFreeFormat) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, " 0"},        {-0.0, " 0"},       {0.5, " .5"},        {-0.5, "-.5"},
      {0.1 + 0.2, " .3"}, {1.0, " 1"},        {-42.0, "-42"},       {100.0, " 100"},
      {1234.5, " 1234.5"}, {1.0 / 3, " .333333333333333"},
      {2.0 / 3, " .666666666666667"},         {123456789012345.0, " 123456789012345"},
      {999999999999999.0, " 999999999999999"}, {1e15, " 1E+15"},
      {9999999999999999.0, " 1E+16"},         {-1.5e20, "-1.5E+20"},
      {1e-5, " .00001"},   {1.25e-5, " .0000125"}, {9.9e-6, " 9.9E-06"},
      {1e300, " 1E+300"},  {-2.5e-300, "-2.5E-300"}, {3.14159265358979, " 3.14159265358979"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, ReadsBackThroughStrtod) {
  const double values[] = {0.5, -0.25, 0.1, 7.0, -123.456, 1e14, 123456789012345.0,
                           1e15, 2.5e-6, 1e-5, 6.02214076e23, -1.7976931348623157e308,
                           4.9e-324, 1.0 / 3, 2.0 / 7, 1234567.891234567};
  for (double v : values) {
    std::string text = numberText(v);
    double back = std::strtod(text.c_str(), nullptr);
    // Exact when the value has at most 15 significant digits, else within their rounding.
    EXPECT_NEAR(back, v, std::fabs(v) * 5e-15) << text;
  }
  for (double v : {0.5, -0.25, 0.1, 7.0, -123.456, 1e15, 2.5e-6, 6.02214076e23})
    EXPECT_EQ(std::strtod(numberText(v).c_str(), nullptr), v) << numberText(v);
}

TEST(NumberText, FeedsFormatNumber) {
  EXPECT_EQ(formatNumber("#####.##", numberText(0.1 + 0.2)), "    0.30");
  EXPECT_EQ(formatNumber("########", numberText(1.5e6)), " 1500000");
  // numberText gives " 1E+15" here, and formatNumber has to expand it to 16 digits, which leaves
  // two blanks in 18 positions.
  EXPECT_EQ(formatNumber("##################", numberText(1e15)), "  1000000000000000");
}

}  // namespace
