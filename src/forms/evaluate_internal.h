// Pieces of the expression evaluator shared by its source files. Positions here are 0-based
// indexes into the working text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace evaluate::detail {

// The free-format text of a value without its leading blank.
std::string numberTextOf(double value);

// True when text is exactly the number's text of its own value.
bool isNumberText(std::string_view text);
// The same question answered the slow way, by formatting the value.
bool isFormattedNumberText(std::string_view text);

// As isNumberText, but a "+" in front is allowed; gives the value.
bool isPlainNumber(std::string_view text, double& value);

struct Operand {
  std::size_t start;  // first character of the operand
  std::size_t end;    // one past its last character
  double value;
};

// The number directly before position op.
Operand leftOperand(const std::string& e, std::size_t op);
// The number starting at position from (after an operator or a function name).
Operand rightOperand(const std::string& e, std::size_t from);

// Replaces e[start, end) by the number's text of value. A value that is not finite (an
// overflow or a domain error) is refused: false, and e is left alone.
bool writeBack(std::string& e, std::size_t start, std::size_t end, double value);

// x rounded to the nearest 32-bit integer; false when it does not fit.
bool roundToInt32(double x, long long& n);

// The rewriting steps after the parentheses. Each returns false when the evaluation fails.
bool applyFunctions(std::string& e);
bool applyFactorials(std::string& e);
void collapseSigns(std::string& e);
bool applyPowers(std::string& e);
bool applyProducts(std::string& e);
bool applySums(std::string& e);
bool applyComparisons(std::string& e);
bool applyLogic(std::string& e);

}  // namespace evaluate::detail
