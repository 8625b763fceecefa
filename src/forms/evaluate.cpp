// The evaluator's driver: blanks, constants, capitals, parentheses by recursion, then the
// rewriting steps in order of binding.
#include "forms/evaluate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/dates.h"
#include "console/numbers.h"
#include "console/text.h"
#include "forms/evaluate_internal.h"
#include "platform/vpc.h"

namespace evaluate {
namespace {

using namespace detail;

// Today's day number is looked up whenever a text names it, not once per run, so a
// program left running over midnight still computes with the right day.
std::string todayText() {
  const vpc::DateTime now = vpc::dateTime();
  char date[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month, now.day, now.year);
  return numberTextOf(console::dayNumber(date));
}

void replaceAll(std::string& e, std::string_view name, std::string_view replacement) {
  std::size_t pos = 0;
  while ((pos = e.find(name, pos)) != std::string::npos) {
    e.replace(pos, name.size(), replacement);
    pos += replacement.size();  // a replacement never holds its own name
  }
}

void replaceConstants(std::string& e) {
  replaceAll(e, "PI", "3.14159265358979323846");
  replaceAll(e, "e", "2.71828182845904523536");
  // The day number goes in without the leading blank of its free-format text: a blank
  // would cut it off from an operator before it ("5-@TODAY").
  if (e.find("@TODAY") != std::string::npos) replaceAll(e, "@TODAY", todayText());
}

void toCapitals(std::string& e) {
  for (char& c : e) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

bool evaluateText(std::string e, bool nested, double& result);

// Replaces every parenthesised part by the number's text of its value.
bool resolveParentheses(std::string& e) {
  std::size_t open = 0;
  while ((open = e.find('(', open)) != std::string::npos) {
    int16_t close = console::matchParen(e.substr(open));
    if (close == 0) return false;  // a ")" before its "("
    std::size_t length = static_cast<std::size_t>(close);
    std::string inner = e.substr(open + 1, length - 2);
    double value = 0.0;
    if (!isPlainNumber(inner, value) && !evaluateText(inner, true, value)) return false;
    e.replace(open, length, numberTextOf(value));
    ++open;
  }
  return true;
}

int nestingDepth(const std::string& e) {
  int depth = 0, deepest = 0;
  for (char c : e) {
    if (c == '(') deepest = std::max(deepest, ++depth);
    if (c == ')') --depth;
  }
  return deepest;
}

// Balance and depth are settled once for the whole text: a parenthesised part handed to
// the recursion is balanced already.
bool checkWholeText(std::string& e) {
  if (e.size() > kMaxTextLength) return false;
  if (console::countMatches(e, "(") != console::countMatches(e, ")")) return false;
  return nestingDepth(e) <= kMaxNesting;
}

bool evaluateText(std::string e, bool nested, double& result) {
  // Blanks go again in every part: a quote left open before a "(" keeps blanks in the whole
  // text that stand outside quotes within the part.
  console::stripBlanks(e);
  if (!nested && !checkWholeText(e)) return false;
  replaceConstants(e);
  toCapitals(e);
  if (e.size() > kMaxTextLength || (!e.empty() && e[0] == '%')) return false;
  if (!resolveParentheses(e)) return false;
  if (isPlainNumber(e, result)) return true;
  if (!applyFunctions(e) || !applyFactorials(e)) return false;
  collapseSigns(e);
  if (!applyPowers(e) || !applyProducts(e) || !applySums(e)) return false;
  if (!applyComparisons(e) || !applyLogic(e)) return false;
  result = console::leadingNumber(e);
  return std::isfinite(result);
}

}  // namespace

void evaluateExpression(std::string& text, double& result) {
  result = 0.0;
  double value = 0.0;
  bool marked = !text.empty() && text[0] == '%';
  if (!marked && evaluateText(text, false, value)) {
    result = value == 0.0 ? 0.0 : value;
    return;
  }
  text.insert(0, "%");
}

}  // namespace evaluate
