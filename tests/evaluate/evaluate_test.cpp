#include "forms/evaluate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "console/dates.h"
#include "harness.h"
#include "platform/headless.h"

namespace {

using evaluate_test::Case;
using evaluate_test::Outcome;
using evaluate_test::expectCases;
using evaluate_test::run;

const double kPi = 3.14159265358979323846;

TEST(Evaluate, EdgeCaseTable) {
  expectCases({
      {"2+3*4", true, 14},
      {"(2+3)*4", true, 20},
      {"2^3^2", true, 64},
      {"7\\2", true, 3},
      {"-7\\2", true, -3},
      {"10/0", false, 0},
      {"SIN(PI/2)", true, 1},
      {"CLG(1000)", true, 3},
      {"5!", true, 120},
      {"171!", false, 0},
      {"LOG(0)", false, 0},
      {"3>2", true, -1},
      {"(3>2) AND (2>3)", true, 0},
      {"3>2 AND 2>3", true, -1},
      {"NOT 0", true, -1},
      {"\"Smith\"=\"SMITH\"", true, -1},
      {"2*pi", true, 0},
      {"1e2", true, 12.718281828459045},
      {"1E2+1", true, 101},
      {"1E-2*100", true, 1},
      {"ARCCOT(0)", true, kPi / 2},
      {"ARCSEC(2)", true, std::atan(2 / std::sqrt(3.0))},
  });
}

TEST(Evaluate, SuccessLeavesTextAlone) {
  Outcome out = run(" 2 + 3 ");
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(" 2 + 3 ", out.text);
  EXPECT_EQ(5, out.value);
}

TEST(Evaluate, FailureMarksTextAndPropagates) {
  std::string text = "LOG(0)";
  double value = 7;
  evaluate::evaluateExpression(text, value);
  EXPECT_EQ("%LOG(0)", text);
  EXPECT_EQ(0, value);
  // A marked text fails again at once, so failures in parts carry outward.
  evaluate::evaluateExpression(text, value);
  EXPECT_EQ("%%LOG(0)", text);
  expectCases({
      {"1+(2*(3/0))", false, 0},  // a failed inner part fails the whole
      {"%5", false, 0},
      {" %5", false, 0},          // blanks go first, then the mark is seen
      {"(1+2", false, 0},
      {"1+2)", false, 0},
      {")1(", false, 0},          // balanced counts, but a ")" before its "("
      {"^2", false, 0},
      {"*2", false, 0},
      {"/2", false, 0},
      {"\\2", false, 0},
      {"=2", false, 0},
      {">2", false, 0},
      {"<2", false, 0},
      {"5\\0.4", false, 0},       // the divisor rounds to 0
      {"SQR(-1)", false, 0},
      {"CLG(-5)", false, 0},
      {"LOG(-1)", false, 0},
      {"10000!", false, 0},       // a fifth digit
  });
}

TEST(Evaluate, NumbersAndWords) {
  expectCases({
      {"", true, 0},
      {"42", true, 42},
      {"-.5", true, -0.5},
      {"+7", true, 7},
      {"0.25", true, 0.25},
      {"2D3", true, 2000},        // D is an exponent letter like E
      {"1E+2", true, 100},
      {"1E999*0", false, 0},      // too large for a double: no number comes out
      {"ABC", true, 0},           // unknown words are left and cut off at the end
      {"7 apples", true, 7},
  });
}

TEST(Evaluate, TodayIsTheDayNumberOfTheSystemDate) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  double today = console::dayNumber(date);
  expectCases({
      {"@TODAY", true, today},
      {"@TODAY+30", true, today + 30},
      {"5-@TODAY", true, 5 - today},
      {"2*@TODAY", true, 2 * today},
      {"(@TODAY)", true, today},
  });
}

TEST(Evaluate, TodayComesFromTheMachinesDate) {
  headless::start();
  headless::setDateTime({1991, 3, 7, 23, 59, 0});
  const double day = console::dayNumber("03-07-1991");
  expectCases({{"@TODAY", true, day}, {"@TODAY-1", true, day - 1}});
  headless::setDateTime({1991, 3, 8, 0, 0, 1});  // read anew for every text
  expectCases({{"@TODAY", true, day + 1}});
  headless::stop();
}

}  // namespace
