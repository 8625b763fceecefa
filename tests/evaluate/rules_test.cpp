// The rewriting rules one by one, where the edge-case table is silent.
#include <string>
#include <vector>

#include "harness.h"

namespace {

using evaluate_test::expectCases;

const double kStoredHalfPi = 1.570796370506287;

TEST(EvaluateRules, Constants) {
  expectCases({
      {"PI", true, 3.14159265358979323846},
      {"2*PI", true, 2 * 3.14159265358979323846},
      {"e", true, 2.71828182845904523536},
      {"Pi", true, 0},
      // Capitals come after the constants, so a part evaluated again by recursion sees
      // the capital name: inside parentheses a lower-case pi is the constant.
      {"(2*pi)", true, 2 * 3.14159265358979323846},
  });
}

TEST(EvaluateRules, BlanksGoInEveryPart) {
  // The open quote keeps the blank in the whole text, but within the part it stands
  // outside quotes and goes, so LOG reads its argument.
  expectCases({{"1+2\"(LOG 1)", true, 3}});
}

TEST(EvaluateRules, Functions) {
  expectCases({
      {"SINH(1)", true, std::sinh(1.0)},
      {"TANH(.5)", true, std::tanh(0.5)},
      {"SECH(1)", true, 1 / std::cosh(1.0)},
      {"CSCH(1)", true, 1 / std::sinh(1.0)},
      {"COTH(1)", true, 1 / std::tanh(1.0)},
      {"ARCSINH(1)", true, std::asinh(1.0)},
      {"ARCCOSH(2)", true, std::acosh(2.0)},
      {"ARCTANH(.5)", true, std::atanh(0.5)},
      {"ARCSECH(.5)", true, std::acosh(2.0)},
      {"ARCCSCH(2)", true, std::asinh(0.5)},
      {"ARCCOTH(2)", true, std::atanh(0.5)},
      {"ARCSIN(.5)", true, std::asin(0.5)},
      {"ARCSIN(1)", true, std::asin(1.0)},
      {"ARCCOS(0)", true, kStoredHalfPi},  // the stored half pi, not the exact one
      {"ARCCOS(.5)", true, kStoredHalfPi - std::asin(0.5)},
      {"SEC(1)", true, 1 / std::cos(1.0)},
      {"CSC(1)", true, 1 / std::sin(1.0)},
      {"COT(1)", true, 1 / std::tan(1.0)},
      {"COS(0)", true, 1},
      {"TAN(1)", true, std::tan(1.0)},
      {"ATN(1)", true, std::atan(1.0)},
      {"LOG(2)", true, std::log(2.0)},
      {"EXP(1)", true, std::exp(1.0)},
      {"SQR(2)", true, std::sqrt(2.0)},
      {"SQR(0)", true, 0},
      {"ABS(-2)", true, 2},
      {"NOT 5", true, -6},
      {"NOT -1", true, 0},
      {"NOT 2.6", true, -4},
      {"SIN", true, 0},          // no argument reads as 0
      {"COSH(0)", true, 1},      // no COSH: COS of "H0" reads 0, the H is left over
      {"2SIN0", true, 20},       // the result joins the digits before the name
      {"SQR(SQR(16))", true, 2},
  });
}

TEST(EvaluateRules, DomainErrorsAndOverflowFail) {
  expectCases({
      {"ARCSIN(2)", false, 0},
      {"ARCCOSH(.5)", false, 0},
      {"ARCTANH(1)", false, 0},
      {"COT(0)", false, 0},
      {"EXP(1000)", false, 0},
      {"NOT 1E10", false, 0},
      {"(-8)^(1/3)", false, 0},
      {"0^-1", false, 0},
      {"10^400", false, 0},
      {"1E308*10", false, 0},
      {"1E308+1E308", false, 0},
      {"1E10\\2", false, 0},
      {"1E10 AND 1", false, 0},
  });
}

TEST(EvaluateRules, Factorials) {
  expectCases({
      {"0!", true, 1},
      {"3!!", true, 720},
      {"2+3!", true, 8},
      {"!", true, 1},  // no digits: 0!
      {"0170!", true, 7.257415615307994e306},
      {"5.5!", true, 5.120},  // only the digits right before the "!" count
  });
}

TEST(EvaluateRules, DoubledSigns) {
  expectCases({
      {"5++3", true, 8},
      {"5+-3", true, 2},
      {"5-+3", true, 2},
      {"5--3", true, 8},
      {"--5", true, 5},
      {"1+++2", true, 3},
      {"2*-3", true, -6},
      {"2*--3", true, 6},
  });
}

TEST(EvaluateRules, PowersAndProducts) {
  expectCases({
      {"2^-2", true, 0.25},
      {"-2^2", true, 4},        // the sign belongs to the left operand
      {"3*-2^2", true, 12},
      {"2^", true, 1},          // a missing exponent reads as 0
      {"8/2/2", true, 2},
      {"2*3/4", true, 1.5},
      {"7\\2*2", true, 6},
      {"-7\\-2", true, 3},
      {"7.6\\2", true, 4},      // operands are rounded first
      {"2.5\\1", true, 2},      // to the nearest, halves to even
      {"2*", true, 2},          // a trailing operator is ignored
      {"10-2*3", true, 4},      // a sign after a digit is the previous operation
      {"2*1.5.5", true, 3.5},   // the right operand takes one point; ".5" is left over
      {"1D2E1*2", true, 1e40},  // the left operand takes one exponent letter
      {"2*3E2", true, 600},
      {"2*3E+2", true, 600},
  });
}

TEST(EvaluateRules, SumsSkipExponentSigns) {
  expectCases({
      {"1E+2+1", true, 101},
      {"1E-2-1", true, -0.99},
      {"5-1E-2", true, 4.99},
      {"2D+1*3", true, 60},
      {"-5+3", true, -2},
      {"-2-3", true, -5},
      {"5-3-1", true, 1},
      {"5-3+1", true, 3},
      {"5-", true, 5},  // a trailing operator is ignored
      {"1E20+1E20", true, 2e20},  // results in exponent form are summed on
      {"-1E-20-1E-20", true, -2e-20},
      {"X-6+1", true, 0},  // the step comes to rest on an operand it cannot read
  });
}

TEST(EvaluateRules, Comparisons) {
  expectCases({
      {"2=2", true, -1},
      {"2<1", true, 0},
      {"1+1=2", true, -1},
      {"2>1>0", true, -1},   // the rightmost first: 1>0 is -1, then 2>-1
      {"-1<0", true, -1},
      {"\"ABC\"<\"ABD\"", true, -1},
      {"\"b\">\"A\"", true, -1},
      {"\"A\"=\"B\"", true, 0},
      {"\"a b\"=\"A B\"", true, -1},  // blanks inside quotes are kept
      {"\"AB\"=\"A B\"", true, 0},
      {"\"\"=\"\"", true, -1},
      {"\"X\"=\"X\" AND 1", true, 1},
      {"\"A\"=", true, 0},  // a missing right text compares as empty
  });
}

TEST(EvaluateRules, LogicalOperators) {
  expectCases({
      {"12 AND 10", true, 8},
      {"12 OR 3", true, 15},
      {"-1 OR 0", true, -1},
      {"5.6 AND 7", true, 6},
      {"1 OR 2 AND 0", true, 1},  // AND is worked before OR
      {"(1=1) OR (1=2)", true, -1},
  });
}

TEST(EvaluateRules, NestingLimit) {
  auto nested = [](int levels) {
    return std::string(levels, '(') + "1+1" + std::string(levels, ')');
  };
  expectCases({{"((((5))))", true, 5}});
  std::string deepest = nested(evaluate::kMaxNesting);
  std::string tooDeep = nested(evaluate::kMaxNesting + 1);
  std::string hostile = nested(2000);
  expectCases({{deepest.c_str(), true, 2}, {tooDeep.c_str(), false, 0}, {hostile.c_str(), false, 0}});
}

TEST(EvaluateRules, LongTexts) {
  std::string sum = "1";
  for (int i = 0; i < 1999; ++i) sum += "+1";
  std::string product = "1";
  for (int i = 0; i < 1000; ++i) product += "*1.001";
  std::string constants(1500, 'e');  // far past the longest working text once written out
  expectCases({{sum.c_str(), true, 2000},
               {product.c_str(), true, std::pow(1.001, 1000)},
               {constants.c_str(), false, 0}});
}

}  // namespace
