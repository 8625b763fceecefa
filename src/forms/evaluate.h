// Module EVALUATE: the value of an arithmetic expression given as text. The text is not
// parsed into a tree; each step rewrites it, replacing the tightest-binding operation and its
// operands by the free-format text of the result, until one number is left.
#pragma once

#include <cstddef>
#include <string>

namespace evaluate {

// Parenthesised parts are evaluated by recursion; a text whose parentheses nest deeper
// than this fails at once, so a hostile formula cannot exhaust the stack.
constexpr int kMaxNesting = 32;

// A text longer than this, before or after the constants are written out, fails: the
// text helpers count positions in 16 bits.
constexpr std::size_t kMaxTextLength = 32767;

// On success result holds the value and text is unchanged. On failure result is 0 and "%"
// is put in front of text; a text that already starts with "%" fails at once.
void evaluateExpression(std::string& text, double& result);

}  // namespace evaluate
