// Reading numbers out of the working text and writing results back into it.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "console/numbers.h"
#include "forms/evaluate_internal.h"

namespace evaluate::detail {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

}  // namespace

std::string numberTextOf(double value) {
  // A whole number below 10^15 is written as its plain digits (it has at most 15 of them,
  // all exact), which is what the free-format text gives, without its costly formatting.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
    return std::string(digits, end);
  }
  std::string text = console::numberText(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

namespace {

enum class Shape { NotNumberText, NumberText, Unsure };

// Decides the common case without formatting: an optional "-", digits and a fraction. The
// free-format text has no leading zero, no trailing zero or point, at most 15 significant
// digits (which a double keeps exactly), and plain form for decimal exponents -5 to 14.
// Exponent forms are left to the full comparison.
Shape plainShape(std::string_view text) {
  std::size_t i = text[0] == '-' ? 1 : 0;
  std::size_t intStart = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  std::size_t intDigits = i - intStart;
  std::size_t fracStart = i, fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    fracStart = ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    fracDigits = i - fracStart;
    if (fracDigits == 0 || text[i - 1] == '0') return Shape::NotNumberText;
  }
  if (i < text.size()) return Shape::Unsure;
  if (intDigits == 0 && fracDigits == 0) return Shape::NotNumberText;
  if (intDigits > 0 && text[intStart] == '0') {
    return intDigits == 1 && fracDigits == 0 && intStart == 0 ? Shape::NumberText
                                                              : Shape::NotNumberText;
  }
  std::size_t zeros = 0;
  if (intDigits == 0) {
    while (text[fracStart + zeros] == '0') ++zeros;
  }
  std::size_t significant = intDigits + fracDigits - zeros;
  long exponent = intDigits > 0 ? static_cast<long>(intDigits) - 1 : -static_cast<long>(zeros) - 1;
  bool plain = significant <= 15 && exponent >= -5 && exponent <= 14;
  return plain ? Shape::NumberText : Shape::NotNumberText;
}

}  // namespace

bool isNumberText(std::string_view text) {
  // A number's text is short and made of number characters only; anything else cannot
  // match, and this keeps the check cheap on the long rests of a working text.
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    if (!isDigit(c) && c != '.' && !isSign(c) && c != 'E' && c != 'D') return false;
  }
  Shape shape = plainShape(text);
  if (shape != Shape::Unsure) return shape == Shape::NumberText;
  return isFormattedNumberText(text);
}

bool isFormattedNumberText(std::string_view text) {
  double value = console::leadingNumber(text);
  return std::isfinite(value) && numberTextOf(value) == text;
}

bool isPlainNumber(std::string_view text, double& value) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (!isNumberText(text)) return false;
  value = console::leadingNumber(text);
  return true;
}

Operand leftOperand(const std::string& e, std::size_t op) {
  std::size_t i = op;
  bool exponentSeen = false;
  while (i > 0) {
    char c = e[i - 1];
    if (isDigit(c) || c == '.') {
      --i;
    } else if ((c == 'D' || c == 'E') && !exponentSeen) {
      exponentSeen = true;
      --i;
    } else if (isSign(c)) {
      // A sign right after a digit or a point belongs to the previous operation.
      if (i >= 2 && (isDigit(e[i - 2]) || e[i - 2] == '.')) break;
      --i;
    } else {
      break;
    }
  }
  return {i, op, console::leadingNumber(std::string_view(e).substr(i, op - i))};
}

Operand rightOperand(const std::string& e, std::size_t from) {
  std::string_view rest = std::string_view(e).substr(from);
  if (isNumberText(rest)) return {from, e.size(), console::leadingNumber(rest)};
  std::size_t i = from;
  if (i < e.size() && isSign(e[i]) && (e[i] == '-') == (console::leadingNumber(rest) < 0)) ++i;
  bool pointSeen = false, exponentSeen = false;
  while (i < e.size()) {
    char c = e[i];
    if (isDigit(c)) {
      ++i;
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
      ++i;
    } else if ((c == 'D' || c == 'E') && !exponentSeen) {
      exponentSeen = true;
      ++i;
      if (i < e.size() && isSign(e[i])) ++i;
    } else {
      break;
    }
  }
  return {from, i, console::leadingNumber(std::string_view(e).substr(from, i - from))};
}

bool writeBack(std::string& e, std::size_t start, std::size_t end, double value) {
  if (!std::isfinite(value)) return false;
  if (value == 0.0) value = 0.0;  // no negative zero in a text
  e.replace(start, end - start, numberTextOf(value));
  return true;
}

bool roundToInt32(double x, long long& n) {
  double r = std::nearbyint(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;
  n = static_cast<long long>(r);
  return true;
}

}  // namespace evaluate::detail
