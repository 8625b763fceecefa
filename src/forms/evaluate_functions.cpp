// The evaluator's functions, applied in table order so that a longer name is always taken
// before a shorter one it contains (ARCSINH before ARCSIN before SINH before SIN).
#include <cmath>
#include <limits>

#include "forms/evaluate_internal.h"

namespace evaluate::detail {
namespace {

// The stored approximation of half pi the inverse functions have always used; it is
// deliberately not the exact double nearest to pi/2.
constexpr double kHalfPi = 1.570796370506287;
constexpr double kLn10 = 2.302585092994046;
constexpr double kFail = std::numeric_limits<double>::quiet_NaN();

double sgn(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// Results that are not finite (a domain error or an overflow) fail the evaluation.
double notValue(double x) {
  long long n = 0;
  return roundToInt32(x, n) ? static_cast<double>(-n - 1) : kFail;
}

struct Function {
  const char* name;
  double (*value)(double);
};

constexpr Function kFunctions[] = {
    {"ARCSINH", [](double x) { return std::log(x + std::sqrt(x * x + 1)); }},
    {"ARCCOSH", [](double x) { return std::log(x + std::sqrt(x * x - 1)); }},
    {"ARCTANH", [](double x) { return std::log((1 + x) / (1 - x)) / 2; }},
    {"ARCSECH", [](double x) { return std::log((1 + std::sqrt(1 - x * x)) / x); }},
    {"ARCCSCH", [](double x) { return std::log((1 + sgn(x) * std::sqrt(x * x + 1)) / x); }},
    {"ARCCOTH", [](double x) { return std::log((x + 1) / (x - 1)) / 2; }},
    {"ARCSIN", [](double x) { return std::atan(x / std::sqrt(1 - x * x)); }},
    {"ARCCOS", [](double x) { return kHalfPi - std::atan(x / std::sqrt(1 - x * x)); }},
    {"ARCSEC",
     [](double x) { return std::atan(x / std::sqrt(x * x - 1)) + sgn(sgn(x) - 1) * kHalfPi; }},
    {"ARCCSC",
     [](double x) { return std::atan(x / std::sqrt(x * x - 1)) + (sgn(x) - 1) * kHalfPi; }},
    {"ARCCOT", [](double x) { return std::atan(x) + 2 * std::atan(1.0); }},
    {"SINH", [](double x) { return (std::exp(x) - std::exp(-x)) / 2; }},
    {"TANH",
     [](double x) { return (std::exp(x) - std::exp(-x)) / (std::exp(x) + std::exp(-x)); }},
    {"SECH", [](double x) { return 2 / (std::exp(x) + std::exp(-x)); }},
    {"CSCH", [](double x) { return 2 / (std::exp(x) - std::exp(-x)); }},
    {"COTH",
     [](double x) { return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x)); }},
    {"SEC", [](double x) { return 1 / std::cos(x); }},
    {"CSC", [](double x) { return 1 / std::sin(x); }},
    {"COT", [](double x) { return 1 / std::tan(x); }},
    {"SIN", [](double x) { return std::sin(x); }},
    {"COS", [](double x) { return std::cos(x); }},
    {"TAN", [](double x) { return std::tan(x); }},
    {"ATN", [](double x) { return std::atan(x); }},
    {"LOG", [](double x) { return x > 0 ? std::log(x) : kFail; }},
    {"EXP", [](double x) { return std::exp(x); }},
    {"SQR", [](double x) { return x >= 0 ? std::sqrt(x) : kFail; }},
    {"CLG", [](double x) { return x > 0 ? std::log(x) / kLn10 : kFail; }},
    {"ABS", [](double x) { return std::fabs(x); }},
    {"NOT", notValue},
};

}  // namespace

bool applyFunctions(std::string& e) {
  for (const Function& f : kFunctions) {
    const std::string_view name = f.name;
    // A result is a number's text, which never forms a name with its neighbours, so the
    // search can go on from where the last result was written.
    std::size_t pos = 0;
    while ((pos = e.find(name, pos)) != std::string::npos) {
      Operand argument = rightOperand(e, pos + name.size());
      if (!writeBack(e, pos, argument.end, f.value(argument.value))) return false;
    }
  }
  return true;
}

}  // namespace evaluate::detail
