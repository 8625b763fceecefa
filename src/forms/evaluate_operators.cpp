// The operator steps of the evaluator, each worked to the end before the next one starts.
#include <algorithm>
#include <cmath>

#include "console/numbers.h"
#include "console/text.h"
#include "forms/evaluate_internal.h"

namespace evaluate::detail {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t npos = std::string::npos;

std::size_t minPos(std::size_t a, std::size_t b) { return a < b ? a : b; }

}  // namespace

// Every step below takes the leftmost (or, for comparisons, the rightmost) operator. The
// text on the far side of a rewritten operation is unchanged and held no operator, and a
// number's text written back never forms one with it, so each search resumes where the
// last operation began instead of starting over: long texts stay linear.

bool applyFactorials(std::string& e) {
  std::size_t bang = 0;
  while ((bang = e.find('!', bang)) != npos) {
    std::size_t start = bang;
    while (start > 0 && isDigit(e[start - 1]) && bang - start < 5) --start;
    if (bang - start == 5) return false;  // only four digits are allowed
    int n = 0;
    for (std::size_t i = start; i < bang; ++i) n = n * 10 + (e[i] - '0');
    if (n > 170) return false;
    writeBack(e, start, bang + 1, console::factorial(static_cast<int16_t>(n)));
    bang = start;
  }
  return true;
}

void collapseSigns(std::string& e) {
  // A replacement never creates an earlier pair of any kind, so each kind can be worked
  // off in one sweep from the left, in the given order.
  static constexpr const char* kPairs[][2] = {{"++", "+ "}, {"+-", " -"}, {"-+", "- "}, {"--", "+ "}};
  bool changed = false;
  for (const auto& pair : kPairs) {
    std::size_t pos = 0;
    while ((pos = e.find(pair[0], pos)) != npos) {
      e[pos] = pair[1][0];
      e[pos + 1] = pair[1][1];
      changed = true;
      ++pos;
    }
  }
  if (changed) console::stripBlanks(e);
}

bool applyPowers(std::string& e) {
  std::size_t op = 0;
  while ((op = e.find('^', op)) != npos) {
    if (op == 0) return false;
    Operand left = leftOperand(e, op);
    Operand right = rightOperand(e, op + 1);
    if (!writeBack(e, left.start, right.end, std::pow(left.value, right.value))) return false;
    op = left.start;
  }
  return true;
}

namespace {

bool integerQuotient(double a, double b, double& quotient) {
  long long x = 0, y = 0;
  if (!roundToInt32(a, x) || !roundToInt32(b, y) || y == 0) return false;
  quotient = static_cast<double>(x / y);  // C++ division truncates toward zero
  return true;
}

}  // namespace

bool applyProducts(std::string& e) {
  std::size_t op = 0;
  while ((op = e.find_first_of("*/\\", op)) != npos) {
    if (op == 0) return false;
    if (op == e.size() - 1) return true;  // a trailing operator is ignored
    Operand left = leftOperand(e, op);
    Operand right = rightOperand(e, op + 1);
    double value = 0.0;
    if (e[op] == '*') {
      value = left.value * right.value;
    } else if (e[op] == '/') {
      if (right.value == 0.0) return false;
      value = left.value / right.value;
    } else if (!integerQuotient(left.value, right.value, value)) {
      return false;
    }
    if (!writeBack(e, left.start, right.end, value)) return false;
    op = left.start;
  }
  return true;
}

namespace {

// The first "+" or "-" at or after from that is not the sign of an exponent. Both are
// looked for in one pass: searching for each on its own would scan to the end of the text
// for the one that is absent, on every operation.
std::size_t findSign(const std::string& e, std::size_t from) {
  std::size_t pos = from;
  while ((pos = e.find_first_of("+-", pos)) != npos) {
    if (pos == 0 || (e[pos - 1] != 'D' && e[pos - 1] != 'E')) return pos;
    ++pos;
  }
  return npos;
}

}  // namespace

bool applySums(std::string& e) {
  for (std::size_t from = 1;; from = std::max<std::size_t>(from, 1)) {
    // A "-" in the first position is a sign, never an operator.
    if (!e.empty() && e[0] == '-' && isNumberText(e)) return true;  // one negative number
    std::size_t op = findSign(e, from);
    if (op == npos || op == e.size() - 1) return true;
    Operand left = leftOperand(e, op);
    Operand right = rightOperand(e, op + 1);
    double value = e[op] == '+' ? left.value + right.value : left.value - right.value;
    if (!std::isfinite(value)) return false;
    std::string text = numberTextOf(value == 0.0 ? 0.0 : value);
    // When the rewrite gives back the very same text, every further attempt would find
    // the same operator again: the step has come to rest.
    if (e.compare(left.start, right.end - left.start, text) == 0) return true;
    e.replace(left.start, right.end - left.start, text);
    from = left.start;
  }
}

namespace {

bool holds(char op, int order) { return op == '=' ? order == 0 : (op == '>' ? order > 0 : order < 0); }

// Compares the quoted texts on both sides of the operator at op, whose left neighbour is a
// double quote, and gives the position where the comparison began. Missing quotes on the
// right let the text run to the end.
std::size_t compareQuoted(std::string& e, std::size_t op) {
  std::size_t leftClose = op - 1;
  std::size_t leftOpen = leftClose == 0 ? npos : e.rfind('"', leftClose - 1);
  std::size_t leftStart = leftOpen == npos ? 0 : leftOpen + 1;
  std::size_t rightOpen = e.find('"', op + 1);
  std::size_t rightStart = rightOpen == npos ? e.size() : rightOpen + 1;
  std::size_t rightClose = rightOpen == npos ? npos : e.find('"', rightStart);
  std::size_t end = rightClose == npos ? e.size() : rightClose + 1;
  std::string_view all(e);
  std::string_view left = all.substr(leftStart, leftClose - leftStart);
  std::string_view right = all.substr(rightStart, minPos(rightClose, e.size()) - rightStart);
  int order = left.compare(right);
  std::size_t start = leftOpen == npos ? 0 : leftOpen;
  writeBack(e, start, end, holds(e[op], order) ? -1.0 : 0.0);
  return start;
}

}  // namespace

bool applyComparisons(std::string& e) {
  std::size_t op = npos;
  while ((op = e.find_last_of("=<>", op)) != npos) {
    if (op == 0) return false;
    std::size_t start = 0;
    if (e[op - 1] == '"') {
      start = compareQuoted(e, op);
    } else {
      Operand left = leftOperand(e, op);
      Operand right = rightOperand(e, op + 1);
      int order = left.value == right.value ? 0 : (left.value > right.value ? 1 : -1);
      writeBack(e, left.start, right.end, holds(e[op], order) ? -1.0 : 0.0);
      start = left.start;
    }
    if (start == 0) return true;
    op = start - 1;
  }
  return true;
}

bool applyLogic(std::string& e) {
  static constexpr std::string_view kNames[] = {"AND", "OR"};
  for (std::size_t index = 0; index < 2; ++index) {
    std::string_view name = kNames[index];
    std::size_t pos = 0;
    while ((pos = e.find(name, pos)) != npos) {
      Operand left = leftOperand(e, pos);
      Operand right = rightOperand(e, pos + name.size());
      long long a = 0, b = 0;
      if (!roundToInt32(left.value, a) || !roundToInt32(right.value, b)) return false;
      writeBack(e, left.start, right.end, static_cast<double>(index == 0 ? (a & b) : (a | b)));
      pos = left.start;
    }
  }
  return true;
}

}  // namespace evaluate::detail
