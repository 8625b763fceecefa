// Number texts: the numeric picture formatter of numeric form fields, the factorial table
// of the evaluator, and the free-format text of a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// A number at the start of a text, as the usual leading-number conversion reads it:
// leading blanks skipped, then sign, digits, point, digits and a D or E exponent (its
// sign and digits); reading stops at the first character that does not fit.
struct LeadingNumber {
  bool negative = false;
  std::string_view integer;   // the digits before the point
  std::string_view fraction;  // the digits after it
  std::string_view exponent;  // sign and digits after D or E; empty when it has no digits
  bool hasDigits() const { return !integer.empty() || !fraction.empty(); }
};
LeadingNumber scanLeadingNumber(std::string_view text);

// The value of the leading number; a text that does not begin with one reads as 0.
double leadingNumber(std::string_view text);

// Formats a number text (sign character, digits, optional fraction and optional D/E
// exponent, as numberText writes it) by a picture of '+', "$$" or "**" (optionally "$"),
// then '#', ',' and '.'. The result is exactly as long as the picture; '%' in its first
// position marks an overflow.
std::string formatNumber(const std::string& picture, const std::string& number);

// n! for 0 <= n <= 170, -1 otherwise.
double factorial(int16_t n);

// The free-format text of a value: " " or "-", no leading zero before the point, no
// trailing zeros, at most `significantDigits` significant digits, exponent form for very
// large or very small magnitudes (see numbers.cpp for the thresholds). 15 digits come back
// from a double exactly, and binary noise past them (.1 + .2) stays hidden; a single
// widened to a double is shown with its own 7.
constexpr int kDoubleDigits = 15, kSingleDigits = 7;
std::string numberText(double value, int significantDigits = kDoubleDigits);

}  // namespace console
